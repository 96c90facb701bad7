// The file layer on POSIX systems. Files are locked with an exclusive flock
// as they are opened, which stands in for opening without sharing: the lock
// belongs to the open file, so a second open of a held file fails, in this
// process or another.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>

#include "core/platform/file_layer.h"

namespace velmarro::platform {
namespace {

// The Windows errors the POSIX errors stand for.
constexpr WindowsError kErrorFileNotFound = 2;
constexpr WindowsError kErrorPathNotFound = 3;
constexpr WindowsError kErrorAccessDenied = 5;
constexpr WindowsError kErrorNotEnoughMemory = 8;
constexpr WindowsError kErrorWriteProtect = 19;
constexpr WindowsError kErrorNotReady = 21;
constexpr WindowsError kErrorSharingViolation = 32;
constexpr WindowsError kErrorInvalidParameter = 87;
constexpr WindowsError kErrorDiskFull = 112;
constexpr WindowsError kErrorFilenameTooLong = 206;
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
//   ENOMEM                                      not enough memory   kCodeOutOfMemory
//   ENOSPC, EDQUOT, EFBIG                       disk full           kCodeDiskFull
//   ENXIO, ENODEV                               not ready           kCodeDriveNotReady
//   EINVAL                                      invalid parameter   kCodeInvalidRequest
//   ENAMETOOLONG                                file name too long  kCodeBadPath
//   anything else                               I/O device error    kCodeBadPath
WindowsError WindowsErrorOf(int error, const std::string& path = {}) {
  switch (error) {
    case ENOENT: return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EWOULDBLOCK: return kErrorSharingViolation;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case ENXIO:
    case ENODEV: return kErrorNotReady;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    default: return kErrorIoDevice;
  }
}

FileStatus Failed(const std::string& path = {}) {
  return FileStatus::Failure(WindowsErrorOf(errno, path));
}

// A write beyond the file-size limit must come back as an error (EFBIG, a
// full disk) instead of killing the process in the middle of a row.
void KeepFileSizeLimitFromKilling() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

enum class Lock { kAlways, kDiskFileOnly };

// Takes `fd` as the handle once it is known to be no folder and is locked;
// closes it on failure.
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
  const bool locked = lock == Lock::kAlways || S_ISREG(info.st_mode);
  if (locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
  return Hold(fd, Lock::kAlways, handle);
}

// A copy of standard input or output. A disk file behind it is locked, so
// that the conversion cannot open it by name as its other file; a pipe or a
// terminal is not, since its other end is meant to be used.
FileStatus OpenStandardStream(int stream, FileHandle* handle) {
  *handle = kNoFile;
  const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Failed();
  return Hold(fd, Lock::kDiskFileOnly, handle);
}

int Fd(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace

FileStatus OpenForReading(const std::string& path, FileHandle* handle) {
  if (path == kStandardStreamName) return OpenStandardStream(STDIN_FILENO, handle);
  return OpenLocked(path, O_RDONLY, handle);
}

FileStatus OpenForWriting(const std::string& path, FileHandle* handle) {
  KeepFileSizeLimitFromKilling();
  if (path == kStandardStreamName) return OpenStandardStream(STDOUT_FILENO, handle);
  // Not O_TRUNC: a file held by someone else must stay as it is, so it is
  // emptied only once the lock is ours.
  return OpenLocked(path, O_WRONLY | O_CREAT, handle);
}

bool IsDiskFile(FileHandle handle) {
  struct stat info{};
  return ::fstat(Fd(handle), &info) == 0 && S_ISREG(info.st_mode);
}

FileStatus ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::uint32_t size,
                  std::uint32_t* count) {
  *count = 0;
  ssize_t got;
  do {
    got = ::pread(Fd(handle), buffer, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  // A pipe or terminal has no offsets; it is read in order, which is what the
  // reader asks for anyway.
  if (got < 0 && errno == ESPIPE) {
    do {
      got = ::read(Fd(handle), buffer, size);
    } while (got < 0 && errno == EINTR);
  }
  if (got < 0) return Failed();
  *count = static_cast<std::uint32_t>(got);
  return FileStatus::Success();
}

FileStatus Write(FileHandle handle, const void* bytes, std::uint32_t size, std::uint32_t* count) {
  // Goes on after a partial write, as a Windows disk write does; an error
  // after some bytes went out is reported as the short count.
  const char* next = static_cast<const char*>(bytes);
  std::uint32_t written = 0;
  while (written < size) {
    ssize_t put = ::write(Fd(handle), next + written, size - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (written == 0 && put < 0) {
        *count = 0;
        return Failed();
      }
      break;
    }
    written += static_cast<std::uint32_t>(put);
  }
  *count = written;
  return FileStatus::Success();
}

FileStatus MoveToStart(FileHandle handle) {
  if (::lseek(Fd(handle), 0, SEEK_SET) < 0) return Failed();
  return FileStatus::Success();
}

FileStatus SetEndOfFile(FileHandle handle) {
  off_t end = ::lseek(Fd(handle), 0, SEEK_CUR);
  if (end < 0 || ::ftruncate(Fd(handle), end) != 0) return Failed();
  return FileStatus::Success();
}

FileStatus Close(FileHandle handle) {
  // The lock belongs to the open file, which a copy of a standard stream
  // shares with the stream itself: it is given back before the copy goes.
  ::flock(Fd(handle), LOCK_UN);
  if (::close(Fd(handle)) != 0 && errno != EINTR) return Failed();
  return FileStatus::Success();
}

}  // namespace velmarro::platform
