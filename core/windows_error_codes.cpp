#include "core/windows_error_codes.h"

#include <array>

namespace velmarro {
namespace {

// Windows errors 0 to 39, in order. ERROR_FILE_NOT_FOUND (2) is 53,
// ERROR_PATH_NOT_FOUND (3) 76, ERROR_ACCESS_DENIED (5) and
// ERROR_SHARING_VIOLATION (32) 70, ERROR_NOT_ENOUGH_MEMORY (8) 7,
// ERROR_NOT_READY (21) 71, ERROR_HANDLE_DISK_FULL (39) 61; the damaged
// arena, block and environment (7, 9, 10) give fatal codes.
constexpr std::array<int, 40> kCodesOfFirstErrors = {
    0,  75, 53, 76, 67, 70, 51, 241, 7,  241, 241, 51, 51, 51, 7,  68, 75, 74, 53, 70,
    68, 71, 51, 72, 51, 72, 72, 72,  72, 72,  72,  72, 70, 70, 72, 72, 70, 75, 62, 61};

constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorDiskFull = 112;

}  // namespace

int CodeOfWindowsError(std::uint32_t windows_error) {
  if (windows_error < kCodesOfFirstErrors.size()) return kCodesOfFirstErrors[windows_error];
  if (windows_error == kErrorInvalidParameter) return 5;
  if (windows_error == kErrorDiskFull) return 61;
  return 75;
}

}  // namespace velmarro
