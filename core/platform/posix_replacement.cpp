// Schedules made whole beside their place and renamed over it, on POSIX
// systems; which file a name stands for is posix_file_identity.cpp's.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/posix_guards.h"
#include "core/platform/posix_new_files.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

// The last part of `path`, the name it has in its folder.
const char* NameInFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Gives the unnamed file `fd` the name `name` in `folder`: by its descriptor
// (which Linux allows the process that made it from 6.10 on, and before
// that one with CAP_DAC_READ_SEARCH), else through /proc/self/fd. Allocates
// nothing.
bool LinkUnnamed(int fd, int folder, const char* name) {
  if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
  // ENOENT: this process may not link by descriptor.
  if (errno != ENOENT) return false;
  char proc_path[32];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc_path, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// Whether the unnamed file `fd` can be given a name at all, asked without
// making one: linked as ".", which is there, it is refused with EEXIST once
// the file itself was found, and with ENOENT where neither way reaches it.
bool CanBeNamed(int fd, int folder) { return !LinkUnnamed(fd, folder, ".") && errno == EEXIST; }

// As many names as are tried when the one picked is taken (by a file left
// behind by a killed process of the same number, say).
constexpr int kNamesTried = 100;

// Gives the unnamed file `fd` a new file's name in `folder`, into `name`,
// with the names held. Allocates nothing.
bool LinkUnderNewName(int fd, int folder, NewFileName* name) {
  for (int tried = 0; tried < kNamesTried; ++tried) {
    *name = NextNewFileName();
    if (LinkUnnamed(fd, folder, name->text)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Makes the new file under a new file's name in the folder, listed so that
// an interrupt removes it. The umask applies to `mode`.
FileStatus MakeNamedFile(mode_t mode, Replacement* replacement) {
  const int folder = Fd(replacement->folder);
  const std::unique_lock<std::mutex> names = HoldNewFileNames();
  for (int tried = 0; tried < kNamesTried; ++tried) {
    const NewFileName name = NextNewFileName();
    // Noted and listed before the file is made: running out of memory then
    // makes nothing that could be left behind.
    replacement->temporary = name.text;
    ListNewFile(folder, name.text);
    int fd;
    do {
      fd = ::openat(folder, name.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && HoldNewFile(fd, folder, name.text)) {
      replacement->file = fd;
      // Kept open past the new file's own close, so that its lock holds
      // until it is renamed over the target.
      replacement->new_file_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      return FileStatus::Success();
    }
    // Another run removed it as left behind before its lock was taken.
    const bool taken_away = fd >= 0;
    if (taken_away) ::close(fd);
    const int error = errno;
    UnlistNewFile(folder, name.text);
    replacement->temporary.clear();
    errno = error;
    if (!taken_away && errno != EEXIST) break;
  }
  return Failed(replacement->target);
}

// Makes the new file in the target's folder: unnamed when asked and
// possible, else named. The umask applies to `mode`.
FileStatus MakeNewFile(mode_t mode, TemporaryFile kind, Replacement* replacement) {
#ifdef O_TMPFILE
  if (kind == TemporaryFile::kUnnamedWherePossible) {
    const int folder = Fd(replacement->folder);
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Other errors are the folder's own; not supported is the file system's.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Failed(replacement->target);
    }
    if (fd >= 0 && CanBeNamed(fd, folder)) {
      // Held from the start, so that the name it has for an instant before
      // it is renamed over the target is never taken for one left behind.
      ::flock(fd, LOCK_EX);
      replacement->file = fd;
      replacement->unnamed = true;
      return FileStatus::Success();
    }
    if (fd >= 0) ::close(fd);
  }
#endif
  return MakeNamedFile(mode, replacement);
}

// Removes the named new file, with the names held.
void RemoveNamedNewFile(const Replacement& replacement) {
  if (replacement.unnamed || replacement.temporary.empty()) return;
  ::unlinkat(Fd(replacement.folder), replacement.temporary.c_str(), 0);
  UnlistNewFile(Fd(replacement.folder), replacement.temporary.c_str());
}

void CloseIfOpen(FileHandle* handle) {
  if (*handle != kNoFile) Close(*handle);
  *handle = kNoFile;
}

// Closes what the replacement holds and forgets it; the new file, if it has
// a name, is removed.
void Release(Replacement* replacement) {
  CloseIfOpen(&replacement->file);
  if (!replacement->unnamed && !replacement->temporary.empty()) {
    const std::unique_lock<std::mutex> names = HoldNewFileNames();
    RemoveNamedNewFile(*replacement);
  }
  CloseIfOpen(&replacement->new_file_lock);
  CloseIfOpen(&replacement->held_target);
  CloseIfOpen(&replacement->folder);
  *replacement = Replacement{};
}

}  // namespace

FileStatus OpenReplacement(const std::string& path, Replacement* replacement,
                           TemporaryFile kind) {
  *replacement = Replacement{};
  KeepWritesFromKilling();
  if (NamesStream(path)) return OpenForWriting(path, &replacement->file);
  // A device, a pipe, a socket or a folder is not replaced; it is opened (or
  // refused) as ever, through whatever links lead there.
  struct stat info{};
  const bool reached = ::stat(path.c_str(), &info) == 0;
  if (reached && !S_ISREG(info.st_mode)) return OpenForWriting(path, &replacement->file);
  // Links are followed here only as far as the system follows them: one it
  // refuses to (fs.protected_symlinks, nosymfollow, a loop) is refused, and
  // only one that leads to nothing yet is followed by hand.
  if (!reached && errno != ENOENT) return Failed(path);
  replacement->target = FollowLinks(path);
  const bool target_exists = ::stat(replacement->target.c_str(), &info) == 0;
  if (!target_exists && errno != ENOENT) return Failed(replacement->target);
  if (target_exists && !S_ISREG(info.st_mode)) {
    return OpenForWriting(path, &replacement->file);
  }
  // Held and replaced under its folder's spelling, whichever case each run
  // gave: exfat-fuse fails, and its disk drops out, when a file open under
  // one spelling is replaced under another, or two runs replace it at once.
  if (target_exists) replacement->target = SpellingInFolder(replacement->target);
  // The new file is made, named and renamed in the folder held open, under
  // a short name of its own: a schedule whose name or path is as long as
  // the system allows is replaced as often as it is written.
  const std::string folder_path = FolderOf(replacement->target);
  const int folder = ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Failed(replacement->target);
  replacement->folder = folder;
  RemoveLeftNewFiles(folder, folder_path);
  FileStatus status = FileStatus::Success();
  if (target_exists) {
    // Held as a schedule written in place is held; a file another program
    // holds, or one that may not be written, is refused as it would be then.
    status = OpenLocked(replacement->target, O_WRONLY, &replacement->held_target);
  }
  const mode_t mode = target_exists ? info.st_mode & 07777 : 0666;
  if (status.ok) status = MakeNewFile(mode, kind, replacement);
  // The new file is guarded as the one it replaces, or not made at all.
  if (status.ok && target_exists) {
    status = CarryGuards(Fd(replacement->held_target), info, Fd(replacement->file), folder,
                         NameInFolder(replacement->target));
  }
  if (!status.ok) {
    Release(replacement);
    return status;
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
  const int folder = Fd(r.folder);
  const char* const target = NameInFolder(r.target);
  // Written through before it takes the target's place, so that a power cut
  // leaves the earlier file or this one, never one with holes.
  FileStatus status = ::fdatasync(Fd(r.file)) == 0 ? FileStatus::Success() : Failed();
  // A named file is closed first, so that a failure to close it still
  // leaves the target as it was; an unnamed one can be named only while
  // open, and was written through already.
  if (status.ok && !r.unnamed) {
    status = Close(r.file);
    r.file = kNoFile;
  }
  if (status.ok) {
    const std::unique_lock<std::mutex> names = HoldNewFileNames();
    if (r.unnamed) {
      // Straight under the target's name when there was none; else under a
      // new file's name, renamed over the target at once. Only a kill that
      // falls between those two calls leaves that name behind.
      NewFileName name{};
      if (r.held_target == kNoFile && LinkUnnamed(Fd(r.file), folder, target)) {
        // In place already.
      } else if (!LinkUnderNewName(Fd(r.file), folder, &name)) {
        status = Failed();
      } else if (::renameat(folder, name.text, folder, target) != 0) {
        status = FailedNaming(target);
        ::unlinkat(folder, name.text, 0);
      }
    } else if (::renameat(folder, r.temporary.c_str(), folder, target) != 0) {
      status = FailedNaming(target);
    } else {
      UnlistNewFile(folder, r.temporary.c_str());
      r.temporary.clear();
    }
  }
  Release(replacement);
  return status;
}

void DiscardReplacement(Replacement* replacement) { Release(replacement); }

}  // namespace velmarro::platform
