// The read floor: what it costs only to read the game logs, in 64 KiB blocks,
// and count their lines. No conversion can take less.
//   velmarro-read-floor FILE...
// Prints the number of lines.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmarro-read-floor FILE...\n");
    return 2;
  }
  static char block[64 * 1024];
  std::uint64_t lines = 0;
  for (int arg = 1; arg < argc; ++arg) {
    const int file = ::open(argv[arg], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
      std::fprintf(stderr, "velmarro-read-floor: cannot read %s: %s\n", argv[arg],
                   std::strerror(errno));
      return 1;
    }
    ssize_t got = 0;
    while ((got = ::read(file, block, sizeof block)) > 0) {
      lines += static_cast<std::uint64_t>(std::count(block, block + got, '\n'));
    }
    if (got < 0) {
      std::fprintf(stderr, "velmarro-read-floor: cannot read %s: %s\n", argv[arg],
                   std::strerror(errno));
      return 1;
    }
    ::close(file);
  }
  std::printf("%llu\n", static_cast<unsigned long long>(lines));
  return 0;
}
