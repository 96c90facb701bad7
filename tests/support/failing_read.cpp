// Loaded with LD_PRELOAD into a built program: reading the file named in
// VELMARRO_FAILING_READ_FILE fails with EIO, as a damaged disk does, from
// byte VELMARRO_FAILING_READ_FROM on; what comes before it, and every other
// file, reads as ever. Both ways of reading are covered: at an offset (the
// Linux programs) and at the file's position (wine's ReadFile).
// With VELMARRO_FAILING_READ_CUT_TO set, such a read does not fail: the file
// is first cut to that many bytes, as another program may cut it, and then
// read.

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

// Fails the read, or cuts the file short for it to go on; true when it
// failed.
bool FailOrCut() {
  if (const char* cut_to = std::getenv("VELMARRO_FAILING_READ_CUT_TO")) {
    return ::truncate(std::getenv("VELMARRO_FAILING_READ_FILE"), std::atoll(cut_to)) != 0;
  }
  errno = EIO;
  return true;
}

}  // namespace

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  if (Fails(fd, offset) && FailOrCut()) return -1;
  return ::syscall(SYS_pread64, fd, buffer, size, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  return pread64(fd, buffer, size, offset);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position >= 0 && Fails(fd, position) && FailOrCut()) return -1;
  return ::syscall(SYS_read, fd, buffer, size);
}
