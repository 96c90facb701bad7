#pragma once

// What the POSIX file layer's sources share: the Windows errors that POSIX
// errors stand for, the signals that must not end a write, and opening a
// file held as no other open may hold it.

#include <string>

#include "core/platform/file_layer.h"

namespace velmarro::platform {

// A failure with the Windows error errno stands for; `path` tells a missing
// file from a missing folder.
FileStatus Failed(const std::string& path = {});

// A write beyond the file-size limit, or to a pipe whose reader left, must
// come back as an error (EFBIG, a full disk; EPIPE) instead of killing the
// process in the middle of a row.
void KeepWritesFromKilling();

enum class Lock { kYes, kNo };

// Takes `fd` as the handle once it is known to be no folder and, when asked,
// holds it with an exclusive flock unless it is a character device; closes
// it on failure.
FileStatus Hold(int fd, Lock lock, FileHandle* handle);

// Opens `path` with `flags` and holds it.
FileStatus OpenLocked(const std::string& path, int flags, FileHandle* handle);

inline int Fd(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace velmarro::platform
