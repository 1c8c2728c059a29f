// brisko-map-reader FILE [SECONDS]: maps the file and reads every page of it, prints "ready" and then
// sleeps until it is ended; with SECONDS, it reads the whole mapping again that often. The trimming
// tests run copies of it under different names, as programs a user would leave alone or not.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void ReadEveryPage(const volatile unsigned char* map, size_t size) {
  unsigned sum = 0;
  for (size_t at = 0; at < size; at += 4096) sum += map[at];
  (void)sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size == 0) return 1;
  const auto size = static_cast<size_t>(info.st_size);
  const void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return 1;
  const auto* pages = static_cast<const volatile unsigned char*>(map);
  ReadEveryPage(pages, size);
  std::puts("ready");
  std::fflush(stdout);
  const unsigned every = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
  for (;;) {
    if (every == 0) {
      pause();
      continue;
    }
    sleep(every);
    ReadEveryPage(pages, size);
  }
}
