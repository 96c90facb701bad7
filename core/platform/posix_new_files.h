#pragma once

// The new files of replacements that have a name but are not in place yet,
// so that an interrupt can remove them before the process ends.

#include <mutex>
#include <string>

namespace velmarro::platform {

// A new file's name: ".velmarro-" and 16 hexadecimal digits (the process and
// a serial number), as long for every schedule, so that a schedule whose own
// name is as long as the file system allows can still be replaced.
inline constexpr int kNewFileNameLength = 26;
struct NewFileName {
  char text[kNewFileNameLength + 1];
};

// The next name in this process; never allocates.
NewFileName NextNewFileName();

// Held by every step that gives a new file a name, puts it in place or
// removes it. An interrupt takes it for good before it removes the names
// listed, so it finds each schedule whole or as it was, never between.
std::unique_lock<std::mutex> HoldNewFileNames();

// Lists `name` in the folder `folder` as a new file not in place yet, while
// the names are held and before the file is made; may throw std::bad_alloc.
void ListNewFile(int folder, const char* name);

// Takes it off the list again, while the names are held; never allocates.
void UnlistNewFile(int folder, const char* name);

// Holds the new file `fd`, just made under `name` in `folder`, with a lock
// for as long as it is open, so that no other run takes it for one a killed
// run left behind. False when another run removed it first (it then took
// it for such a file in the instant before the lock). A file system without
// locks holds none, and its new files are never removed as left behind.
bool HoldNewFile(int fd, int folder, const char* name);

// Removes the new files that a killed run left behind in `folder` (whose
// path is `path`): those whose lock can be taken. Once for each path in a
// process, so that a run of many schedules lists their folder once.
// Allocates.
void RemoveLeftNewFiles(int folder, const std::string& path);

}  // namespace velmarro::platform
