// libFuzzer target for /proc/vmstat and /proc/pressure/memory text: the refault counters and the
// stall total are read from any text without reading outside it, and a total is only ever a number
// the text gave.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/ProcText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::linux::ParseRefaults(text);
  uint64_t total = 0;
  if (platform::linux::ParsePressureTotal(text, total) && text.find("total=") == std::string_view::npos) std::abort();
  return 0;
}
