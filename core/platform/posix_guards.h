#pragma once

// What guards a schedule, carried to the new file that replaces it.

#include <sys/stat.h>

#include "core/platform/file_layer.h"

namespace velmarro::platform {

// Gives `fresh`, the new file that is to take the place of `old` (`name` in
// `folder`, described by `old_info`), what guards `old`: its owner and group
// as far as this process may give them, its extended attributes, the access
// control list among them, and its permission bits. Fails with access
// denied, leaving `fresh` to be discarded, when something that restricts
// who may reach the file cannot be carried and the new file would be more
// open without it; an attribute that restricts no one (user.*, trusted.*)
// is carried where the file system takes it.
FileStatus CarryGuards(int old, const struct stat& old_info, int fresh, int folder,
                       const char* name);

}  // namespace velmarro::platform
