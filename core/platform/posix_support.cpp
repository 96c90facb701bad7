#include "core/platform/posix_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>

namespace velmarro::platform {
namespace {

// The Windows errors the POSIX errors stand for.
constexpr WindowsError kErrorFileNotFound = 2;
constexpr WindowsError kErrorPathNotFound = 3;
constexpr WindowsError kErrorAccessDenied = 5;
constexpr WindowsError kErrorInvalidHandle = 6;
constexpr WindowsError kErrorNotEnoughMemory = 8;
constexpr WindowsError kErrorWriteProtect = 19;
constexpr WindowsError kErrorNotReady = 21;
constexpr WindowsError kErrorSharingViolation = 32;
constexpr WindowsError kErrorInvalidParameter = 87;
constexpr WindowsError kErrorDiskFull = 112;
constexpr WindowsError kErrorFilenameTooLong = 206;
constexpr WindowsError kErrorNoData = 232;
constexpr WindowsError kErrorIoDevice = 1117;

bool ParentFolderExists(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  struct stat info{};
  return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// errno, as the Windows error it stands for, and the code that gives:
//   ENOENT, file missing in an existing folder  file not found      kCodeFileNotFound
//   ENOENT with a missing folder, ENOTDIR       path not found      kCodeFolderNotFound
//   EACCES, EPERM, EISDIR                       access denied       kCodeAccessDenied
//   EROFS                                       write protect       kCodeAccessDenied
//   EWOULDBLOCK (the file is locked)            sharing violation   kCodeAccessDenied
//   EBADF (a standard stream that was closed)   invalid handle      kCodeNoCodeGiven
//   ENOMEM                                      not enough memory   kCodeOutOfMemory
//   ENOSPC, EDQUOT, EFBIG                       disk full           kCodeDiskFull
//   ENXIO, ENODEV                               not ready           kCodeDriveNotReady
//   EINVAL                                      invalid parameter   kCodeInvalidRequest
//   ENAMETOOLONG                                file name too long  kCodeBadPath
//   EPIPE (the reader left the pipe)            the pipe is closing kCodePipeClosed
//   anything else                               I/O device error    kCodeBadPath
WindowsError WindowsErrorOf(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EWOULDBLOCK: return kErrorSharingViolation;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case ENXIO:
    case ENODEV: return kErrorNotReady;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EPIPE: return kErrorNoData;
    default: return kErrorIoDevice;
  }
}

}  // namespace

FileStatus Failed(const std::string& path) {
  return FileStatus::Failure(WindowsErrorOf(errno, path));
}

void KeepWritesFromKilling() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
  });
}

FileStatus Hold(int fd, Lock lock, FileHandle* handle) {
  struct stat info{};
  if (::fstat(fd, &info) != 0) {
    FileStatus status = Failed();
    ::close(fd);
    return status;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return FileStatus::Failure(kErrorAccessDenied);
  }
  // A character device (the null device, a terminal) is one for the whole
  // machine and holds no file to protect: locking it would only make runs
  // that share it, as parallel scripts writing to /dev/null do, refuse each
  // other by timing.
  if (lock == Lock::kYes && !S_ISCHR(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    FileStatus status = Failed();
    ::close(fd);
    return status;
  }
  *handle = fd;
  return FileStatus::Success();
}

FileStatus OpenLocked(const std::string& path, int flags, FileHandle* handle) {
  *handle = kNoFile;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(path);
  return Hold(fd, Lock::kYes, handle);
}

}  // namespace velmarro::platform
