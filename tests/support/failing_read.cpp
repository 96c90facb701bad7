// Loaded with LD_PRELOAD into a built program: reading the file named in
// VELMARRO_FAILING_READ_FILE fails with EIO, as a damaged disk does, from
// byte VELMARRO_FAILING_READ_FROM on; what comes before it, and every other
// file, reads as ever. Both ways of reading are covered: at an offset (the
// Linux programs) and at the file's position (wine's ReadFile).

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// True when `fd` is the failing file and a read of it at `offset` fails.
bool Fails(int fd, off_t offset) {
  const char* name = std::getenv("VELMARRO_FAILING_READ_FILE");
  const char* from = std::getenv("VELMARRO_FAILING_READ_FROM");
  if (name == nullptr || from == nullptr) return false;
  struct stat failing{};
  struct stat read{};
  if (::stat(name, &failing) != 0 || ::fstat(fd, &read) != 0) return false;
  return failing.st_dev == read.st_dev && failing.st_ino == read.st_ino &&
         offset >= std::atoll(from);
}

ssize_t Failed() {
  errno = EIO;
  return -1;
}

}  // namespace

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  if (Fails(fd, offset)) return Failed();
  return ::syscall(SYS_pread64, fd, buffer, size, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  return pread64(fd, buffer, size, offset);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position >= 0 && Fails(fd, position)) return Failed();
  return ::syscall(SYS_read, fd, buffer, size);
}
