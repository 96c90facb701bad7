#pragma once

#include <cstdint>

namespace velmarro {

// The conversion's error code for a Windows error number.
int CodeOfWindowsError(std::uint32_t windows_error);

}  // namespace velmarro
