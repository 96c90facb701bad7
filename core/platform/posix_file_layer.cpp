// The file layer on POSIX systems. Files opened by name are locked with a
// flock as they are opened, which stands in for opening without sharing (an
// exclusive one) or sharing with readers (a shared one): the lock belongs to
// the open file, so a second open of a held file fails, in this process or
// another.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

// The descriptor a stream name stands for, "-" being `standard`; none for a
// name of a file.
std::optional<int> StreamNamed(const std::string& path, int standard) {
  if (path == kStandardStreamName) return standard;
  return DescriptorNamed(path);
}

}  // namespace

FileStatus OpenForReading(const std::string& path, FileHandle* handle, ReadSharing sharing) {
  if (std::optional<int> fd = StreamNamed(path, STDIN_FILENO)) {
    return OpenGivenDescriptor(*fd, handle);
  }
  return OpenLocked(path, O_RDONLY, handle,
                    sharing == ReadSharing::kWithReaders ? Lock::kShared : Lock::kYes);
}

FileStatus OpenForWriting(const std::string& path, FileHandle* handle) {
  KeepWritesFromKilling();
  if (std::optional<int> fd = StreamNamed(path, STDOUT_FILENO)) {
    return OpenGivenDescriptor(*fd, handle);
  }
  // Not O_TRUNC: a file held by someone else must stay as it is, so it is
  // emptied only once the lock is ours.
  return OpenLocked(path, O_WRONLY | O_CREAT, handle);
}

std::size_t FilesLeftToOpen() {
  // A higher limit is not worth counting the open descriptors for, a call
  // each: it leaves this many for the jobs unless the program was given
  // hundreds of them.
  constexpr rlim_t kPlenty = 256;
  struct rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kPlenty) {
    return kPlenty;
  }
  std::size_t left = limit.rlim_cur;
  for (int fd = 0; static_cast<rlim_t>(fd) < limit.rlim_cur; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) --left;
  }
  return left;
}

FileStatus MakeFolders(const std::string& path) {
  // One folder after the other from the top, each there already (made by
  // another run just now, say) or made here.
  const std::filesystem::path folder(path);
  std::filesystem::path made = folder.root_path();
  for (const std::filesystem::path& part : folder.relative_path()) {
    made /= part;
    struct stat info{};
    if (::stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    // A name the disk refuses (a colon on exFAT or FAT) is told as such.
    if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) return FailedNaming(part.c_str());
    // A file in the folder's place is a path that is not valid.
    if (::stat(made.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      errno = EEXIST;
      return Failed(made.string());
    }
  }
  return FileStatus::Success();
}

void PrepareStandardStreams() {
  KeepWritesFromKilling();
  // Input opened for writing and output for reading: the descriptor is
  // taken, and reading or writing it fails as on a closed one.
  const int wrong_way[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    const int fd = ::open("/dev/null", wrong_way[stream] | O_NOCTTY);
    // The lowest free number is `stream` itself, unless the system failed.
    if (fd >= 0 && fd != stream) {
      ::dup2(fd, stream);
      ::close(fd);
    }
  }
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
  // The end of a disk file before the bytes already read: another program
  // cut it short (a flock does not stop a truncate). What was read no longer
  // is the file, and a schedule of it would be cut off without a word.
  struct stat info{};
  if (got == 0 && size > 0 && ::fstat(Fd(handle), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) < offset) {
    return FileChanged();
  }
  *count = static_cast<std::uint32_t>(got);
  return FileStatus::Success();
}

FileStatus Write(FileHandle handle, const void* bytes, std::uint32_t size, std::uint32_t* count) {
  // Goes on after a partial write, as a Windows disk write does; an error
  // after some bytes went out is reported as the short count, which
  // ScheduleWriter::HandOver turns into 61 or 57.
  const char* next = static_cast<const char*>(bytes);
  std::uint32_t written = 0;
  while (written < size) {
    ssize_t put = ::write(Fd(handle), next + written, size - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (written == 0 && put < 0) {
        *count = 0;
        // fusefat refuses a write to a full disk with EPERM.
        struct statvfs disk{};
        if (errno == EPERM && ::fstatvfs(Fd(handle), &disk) == 0 && disk.f_bavail == 0) {
          errno = ENOSPC;
        }
        return Failed();
      }
      break;
    }
    written += static_cast<std::uint32_t>(put);
  }
  *count = written;
  return FileStatus::Success();
}

FileStatus CurrentPosition(FileHandle handle, std::uint64_t* offset) {
  *offset = 0;
  const off_t position = ::lseek(Fd(handle), 0, SEEK_CUR);
  if (position < 0) return Failed();
  *offset = static_cast<std::uint64_t>(position);
  return FileStatus::Success();
}

FileStatus MoveTo(FileHandle handle, std::uint64_t offset) {
  if (::lseek(Fd(handle), static_cast<off_t>(offset), SEEK_SET) < 0) return Failed();
  return FileStatus::Success();
}

FileStatus SetEndOfFile(FileHandle handle) {
  off_t end = ::lseek(Fd(handle), 0, SEEK_CUR);
  if (end < 0 || ::ftruncate(Fd(handle), end) != 0) return Failed();
  return FileStatus::Success();
}

FileStatus Close(FileHandle handle) {
  if (::close(Fd(handle)) != 0 && errno != EINTR) return Failed();
  return FileStatus::Success();
}

}  // namespace velmarro::platform
