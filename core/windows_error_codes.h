#pragma once

#include <cstdint>

namespace velmarro {

// The conversion's error code for a Windows error number.
int CodeOfWindowsError(std::uint32_t windows_error);

// Words closer than its code's for a Windows error that shares its code with
// others (a folder where a file was meant, a name the disk does not allow, a
// disk that is gone); none for the rest.
const char* WordsOfWindowsError(std::uint32_t windows_error);

}  // namespace velmarro
