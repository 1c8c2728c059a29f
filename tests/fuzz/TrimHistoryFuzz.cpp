// libFuzzer target for the trim history (trims.csv, a file anyone with the user's rights may edit):
// any text is a history or not, and a history read back writes the same records again.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/TrimRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TTrimRecord> records;
  if (!ParseTrimHistory(text, records)) return 0;
  for (const TTrimRecord& record : records) {
    TTrimRecord again;
    if (!ParseTrimRecord(FormatTrimRecord(record), again) || !(again == record)) std::abort();
  }
  return 0;
}
