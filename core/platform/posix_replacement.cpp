// Which file a name stands for, and schedules made whole beside their place
// and renamed over it, on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

namespace fs = std::filesystem;

// The path `path` leads to once symbolic links are followed, the last one
// included, even when what it points at is not there yet.
std::string FollowLinks(std::string path) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    std::optional<std::string> target = LinkTarget(path);
    if (!target) return path;
    path = std::move(*target);
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

FileIdentity IdentityOf(const struct stat& info, std::string name = {}) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          std::move(name)};
}

// A name for the new file beside `target` that no other run picks: hidden,
// and telling whose it is should one ever be left behind.
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  char tail[64];
  std::snprintf(tail, sizeof tail, ".velmarro-%d-%u-%llx", static_cast<int>(::getpid()),
                serial++, static_cast<unsigned long long>(now));
  return (fs::path(FolderOf(target)) / ("." + fs::path(target).filename().string() + tail))
      .string();
}

// An unnamed file can be given its name only through /proc/self/fd.
bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

// Gives the unnamed file `fd` the name `name`.
bool LinkUnnamed(int fd, const std::string& name) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Makes the new file in `folder`: unnamed when asked and possible, else
// under `replacement->temporary`. The umask applies to `mode`.
FileStatus MakeNewFile(const std::string& folder, mode_t mode, TemporaryFile kind,
                       Replacement* replacement) {
  int fd = -1;
#ifdef O_TMPFILE
  if (kind == TemporaryFile::kUnnamedWherePossible && CanNameUnnamedFiles()) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Other errors are the folder's own; not supported is the file system's.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Failed(replacement->target);
    }
  }
#endif
  replacement->unnamed = fd >= 0;
  if (fd < 0) {
    do {
      fd = ::open(replacement->temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Failed(replacement->target);
  }
  replacement->file = fd;
  return FileStatus::Success();
}

void RemoveNamedNewFile(const Replacement& replacement) {
  if (!replacement.unnamed) ::unlink(replacement.temporary.c_str());
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  if (std::optional<int> fd = DescriptorNamed(path)) return IdentifyDescriptor(*fd);
  // The system follows every link itself, those in /proc that lead to a
  // pipe or a deleted file included; their text leads nowhere.
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) return IdentityOf(info);
  const std::string target = FollowLinks(path);
  if (::stat(target.c_str(), &info) == 0) return IdentityOf(info);
  if (errno != ENOENT) return std::nullopt;
  if (::stat(FolderOf(target).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return IdentityOf(info, fs::path(target).filename().string());
}

std::optional<FileIdentity> IdentifyStandardStream(StandardStream stream) {
  struct stat info{};
  const int fd = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOf(info);
}

FileStatus OpenReplacement(const std::string& path, Replacement* replacement,
                           TemporaryFile kind) {
  *replacement = Replacement{};
  KeepWritesFromKilling();
  if (NamesStream(path)) return OpenForWriting(path, &replacement->file);
  // A device, a pipe, a socket or a folder is not replaced; it is opened (or
  // refused) as ever, through whatever links lead there.
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return OpenForWriting(path, &replacement->file);
  }
  replacement->target = FollowLinks(path);
  const bool target_exists = ::stat(replacement->target.c_str(), &info) == 0;
  if (!target_exists && errno != ENOENT) return Failed(replacement->target);
  if (target_exists && !S_ISREG(info.st_mode)) {
    return OpenForWriting(path, &replacement->file);
  }
  replacement->temporary = TemporaryNameBeside(replacement->target);
  const std::string folder = FolderOf(replacement->target);
  if (target_exists) {
    // Held as a schedule written in place is held; a file another program
    // holds, or one that may not be written, is refused as it would be then.
    FileStatus held = OpenLocked(replacement->target, O_WRONLY, &replacement->held_target);
    if (!held.ok) return held;
  }
  const mode_t mode = target_exists ? info.st_mode & 07777 : 0666;
  FileStatus made = MakeNewFile(folder, mode, kind, replacement);
  if (!made.ok) {
    if (replacement->held_target != kNoFile) ::close(Fd(replacement->held_target));
    replacement->held_target = kNoFile;
    return made;
  }
  if (target_exists) {
    // The replaced file's owner and bits, as far as this process may give
    // them (only root gives a file away); the umask does not cut its bits.
    [[maybe_unused]] const int owned = ::fchown(Fd(replacement->file), info.st_uid, info.st_gid);
    ::fchmod(Fd(replacement->file), info.st_mode & 07777);
  }
  replacement->replaces = true;
  return FileStatus::Success();
}

FileStatus PutReplacementInPlace(Replacement* replacement) {
  if (!replacement->replaces) {
    FileStatus closed = Close(replacement->file);
    *replacement = Replacement{};
    return closed;
  }
  // Nothing here allocates (failures are told without their path), so that
  // running out of memory cannot leave the new file behind.
  Replacement& r = *replacement;
  // Written through before it takes the target's place, so that a power cut
  // leaves the earlier file or this one, never one with holes.
  FileStatus status = ::fdatasync(Fd(r.file)) == 0 ? FileStatus::Success() : Failed();
  // An unnamed file is named while still open: straight as the target when
  // there was none, else beside it, to be renamed over it like a named one.
  bool in_place = false;
  if (status.ok && r.unnamed) {
    in_place = r.held_target == kNoFile && LinkUnnamed(Fd(r.file), r.target);
    if (!in_place) {
      if (LinkUnnamed(Fd(r.file), r.temporary)) {
        r.unnamed = false;
      } else {
        status = Failed();
      }
    }
  }
  FileStatus closed = Close(r.file);
  if (status.ok && !closed.ok) status = closed;
  if (status.ok && !in_place && ::rename(r.temporary.c_str(), r.target.c_str()) != 0) {
    status = Failed();
  }
  if (!status.ok) {
    if (in_place) ::unlink(r.target.c_str());
    RemoveNamedNewFile(r);
  }
  if (r.held_target != kNoFile) Close(r.held_target);
  r = Replacement{};
  return status;
}

void DiscardReplacement(Replacement* replacement) {
  if (replacement->file != kNoFile) Close(replacement->file);
  if (replacement->replaces) RemoveNamedNewFile(*replacement);
  if (replacement->held_target != kNoFile) Close(replacement->held_target);
  *replacement = Replacement{};
}

}  // namespace velmarro::platform
