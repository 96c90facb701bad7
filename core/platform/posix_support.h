#pragma once

// What the POSIX file layer's sources share: the Windows errors that POSIX
// errors stand for, the signals that must not end a write, opening a file
// held as no other open may hold it, and which file a name is.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/platform/file_layer.h"

namespace velmarro::platform {

// A failure with the Windows error errno stands for; `path` tells a missing
// file from a missing folder.
FileStatus Failed(const std::string& path = {});

// The same for a failure to give a file the name `name` (made, linked or
// renamed to it): where that name holds a character the disk does not take,
// the disk's refusal is told as a name not allowed there. Allocates nothing.
FileStatus FailedNaming(const char* name);

// A failure for a file that changed while it was read: it got shorter.
FileStatus FileChanged();

// A write beyond the file-size limit, or to a pipe whose reader left, must
// come back as an error (EFBIG, a full disk; EPIPE) instead of killing the
// process in the middle of a row.
void KeepWritesFromKilling();

// How a file is held: alone (an exclusive flock), with other readers (a
// shared one, which a writer's exclusive lock still refuses), or not at all.
enum class Lock { kYes, kShared, kNo };

// Takes `fd` as the handle once it is known to be no folder and, when asked,
// holds it with a flock unless it is a character device; closes it on
// failure.
FileStatus Hold(int fd, Lock lock, FileHandle* handle);

// Opens `path` with `flags` and holds it.
FileStatus OpenLocked(const std::string& path, int flags, FileHandle* handle,
                      Lock lock = Lock::kYes);

// The path the symbolic link `path` points at, a relative one taken from
// the link's folder; none when `path` is no symbolic link.
std::optional<std::string> LinkTarget(const std::string& path);

// As many links as the system itself follows before it gives up (ELOOP).
inline constexpr int kMostLinksFollowed = 40;

// Which file a name is (posix_file_identity.cpp): the path `path` leads to
// once symbolic links are followed, the last one included, even when what
// it points at is not there yet; the folder a path's file is in ("." for a
// bare name); and the identity of the file `info` describes, by the `name`
// it would have in that folder when it is not there yet.
std::string FollowLinks(std::string path);
std::string FolderOf(const std::string& path);
FileIdentity IdentityOf(const struct stat& info, std::string name = {});

// `path`, an existing file's, with its last part spelled as its folder's
// listing spells it (posix_name_case.cpp): a folder that ignores case finds
// the file under any case of its name, and a FUSE file system (exfat-fuse,
// fusefat) numbers it anew for each, so that a lock taken under one
// spelling does not hold it under another.
std::string SpellingInFolder(const std::string& path);

// The descriptor a name stands for (see NamesStream), links followed: "-"
// is not among them, as it stands for input or output by direction.
std::optional<int> DescriptorNamed(const std::string& path);

// The disk file behind descriptor `fd`, or else that descriptor alone.
FileIdentity IdentifyDescriptor(int fd);

// A copy of descriptor `fd`, never locked: a lock taken through it would
// belong to the caller's open file, and closing it would release the
// caller's own lock. A descriptor the program was not given is closed.
FileStatus OpenGivenDescriptor(int fd, FileHandle* handle);

inline int Fd(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace velmarro::platform
