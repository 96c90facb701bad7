#include "core/platform/posix_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <mutex>

namespace velmarro::platform {
namespace {

// The Windows errors the POSIX errors stand for.
constexpr WindowsError kErrorFileNotFound = 2;
constexpr WindowsError kErrorPathNotFound = 3;
constexpr WindowsError kErrorTooManyOpenFiles = 4;
constexpr WindowsError kErrorAccessDenied = 5;
constexpr WindowsError kErrorNotEnoughMemory = 8;
constexpr WindowsError kErrorWriteProtect = 19;
constexpr WindowsError kErrorNotReady = 21;
constexpr WindowsError kErrorGenFailure = 31;
constexpr WindowsError kErrorSharingViolation = 32;
constexpr WindowsError kErrorDeviceGone = 55;
constexpr WindowsError kErrorInvalidParameter = 87;
constexpr WindowsError kErrorDiskFull = 112;
constexpr WindowsError kErrorInvalidTargetHandle = 114;
constexpr WindowsError kErrorInvalidName = 123;
constexpr WindowsError kErrorFilenameTooLong = 206;
constexpr WindowsError kErrorNoData = 232;
constexpr WindowsError kErrorDirectory = 267;
constexpr WindowsError kErrorFileInvalid = 1006;
constexpr WindowsError kErrorIoDevice = 1117;

bool ParentFolderExists(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  struct stat info{};
  return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// errno, as the Windows error it stands for, and the code that gives (the
// Windows error becomes the code in core/windows_error_codes.cpp):
//   ENOENT, file missing in an existing folder  file not found      kCodeFileNotFound
//   ENOENT with a missing folder, ENOTDIR       path not found      kCodeFolderNotFound
//   EACCES, EPERM                               access denied       kCodeAccessDenied
//   EISDIR, a folder opened as a file           a folder            kCodeAccessDenied
//   EROFS                                       write protect       kCodeAccessDenied
//   EWOULDBLOCK (the file is locked), EBUSY     sharing violation   kCodeAccessDenied
//     (a mount point, such as a bind-mounted
//     file), ETXTBSY (a running program)
//   EBADF (a stream that was closed, or one     invalid target      kCodeNotOpen
//     not open that way)                          handle
//   EMFILE, ENFILE                              too many open files kCodeTooManyFiles
//   ENOMEM                                      not enough memory   kCodeOutOfMemory
//   ENOSPC, EDQUOT, EFBIG                       disk full           kCodeDiskFull
//   ENXIO, ENODEV                               not ready           kCodeDriveNotReady
//   EIO                                         general failure     kCodeDiskError
//   EINVAL                                      invalid parameter   kCodeInvalidRequest
//   ENAMETOOLONG                                file name too long  kCodeBadPath
//   EPIPE (the reader left the pipe)            the pipe is closing kCodePipeClosed
//   ENOTCONN (a FUSE disk whose driver ended)   device gone         kCodeDriveNotReady
//   a name the disk refuses (FailedNaming)      invalid name        kCodeBadPath
//   a file cut short while read (FileChanged)   file invalid        kCodeDiskError
//   anything else (EEXIST: a file where a       I/O device error    kCodeBadPath
//     folder is to be made, ELOOP, ...)
WindowsError WindowsErrorOf(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case EISDIR: return kErrorDirectory;
    case EROFS: return kErrorWriteProtect;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EBADF: return kErrorInvalidTargetHandle;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case ENXIO:
    case ENODEV: return kErrorNotReady;
    case EIO: return kErrorGenFailure;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EPIPE: return kErrorNoData;
    case ENOTCONN: return kErrorDeviceGone;
    default: return kErrorIoDevice;
  }
}

}  // namespace

FileStatus Failed(const std::string& path) {
  return FileStatus::Failure(WindowsErrorOf(errno, path));
}

FileStatus FileChanged() { return FileStatus::Failure(kErrorFileInvalid); }

FileStatus FailedNaming(const char* name) {
  // The characters FAT, exFAT and NTFS as Windows writes it do not take;
  // their drivers refuse such a name with EINVAL (the kernel's vfat),
  // ENOENT (exfat-fuse) or EPERM (fusefat).
  const bool refused_character = std::strpbrk(name, "\"*:<>?\\|") != nullptr ||
                                 std::any_of(name, name + std::strlen(name), [](char c) {
                                   return static_cast<unsigned char>(c) < 0x20;
                                 });
  if (errno == EINVAL || ((errno == ENOENT || errno == EPERM) && refused_character)) {
    return FileStatus::Failure(kErrorInvalidName);
  }
  return Failed();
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
    return FileStatus::Failure(kErrorDirectory);
  }
  // A character device (the null device, a terminal) is one for the whole
  // machine and holds no file to protect: locking it would only make runs
  // that share it, as parallel scripts writing to /dev/null do, refuse each
  // other by timing.
  if (lock != Lock::kNo && !S_ISCHR(info.st_mode) &&
      ::flock(fd, (lock == Lock::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    FileStatus status = Failed();
    ::close(fd);
    return status;
  }
  *handle = fd;
  return FileStatus::Success();
}

FileStatus OpenLocked(const std::string& path, int flags, FileHandle* handle, Lock lock) {
  *handle = kNoFile;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(path);
  return Hold(fd, lock, handle);
}

std::optional<std::string> LinkTarget(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
  const ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
  if (size < 0 || static_cast<std::size_t>(size) >= link.size()) return std::nullopt;
  link.resize(static_cast<std::size_t>(size));
  const std::filesystem::path target(link);
  if (target.is_absolute()) return link;
  return (std::filesystem::path(path).parent_path() / target).string();
}

}  // namespace velmarro::platform
