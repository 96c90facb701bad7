#include "core/windows_error_codes.h"

#include <array>

#include "core/error_codes.h"

namespace velmarro {
namespace {

// The codes of the Windows errors 0 to 39, in order. On POSIX errno becomes
// one of these errors first, in core/platform/posix_support.cpp. The damaged arena,
// block and environment (7, 9, 10) give a fatal code.
constexpr std::array<int, 40> kCodesOfFirstErrors = {
    0,                    //  0 ERROR_SUCCESS (recorded as 51)
    kCodeBadPath,         //  1 ERROR_INVALID_FUNCTION
    kCodeFileNotFound,    //  2 ERROR_FILE_NOT_FOUND
    kCodeFolderNotFound,  //  3 ERROR_PATH_NOT_FOUND
    kCodeTooManyFiles,    //  4 ERROR_TOO_MANY_OPEN_FILES
    kCodeAccessDenied,    //  5 ERROR_ACCESS_DENIED
    kCodeNoCodeGiven,     //  6 ERROR_INVALID_HANDLE
    kFirstFatalCode,      //  7 ERROR_ARENA_TRASHED
    kCodeOutOfMemory,     //  8 ERROR_NOT_ENOUGH_MEMORY
    kFirstFatalCode,      //  9 ERROR_INVALID_BLOCK
    kFirstFatalCode,      // 10 ERROR_BAD_ENVIRONMENT
    kCodeNoCodeGiven,     // 11 ERROR_BAD_FORMAT
    kCodeNoCodeGiven,     // 12 ERROR_INVALID_ACCESS
    kCodeNoCodeGiven,     // 13 ERROR_INVALID_DATA
    kCodeOutOfMemory,     // 14 ERROR_OUTOFMEMORY
    kCodeNoSuchDrive,     // 15 ERROR_INVALID_DRIVE
    kCodeBadPath,         // 16 ERROR_CURRENT_DIRECTORY
    kCodeOtherDevice,     // 17 ERROR_NOT_SAME_DEVICE
    kCodeFileNotFound,    // 18 ERROR_NO_MORE_FILES
    kCodeAccessDenied,    // 19 ERROR_WRITE_PROTECT
    kCodeNoSuchDrive,     // 20 ERROR_BAD_UNIT
    kCodeDriveNotReady,   // 21 ERROR_NOT_READY
    kCodeNoCodeGiven,     // 22 ERROR_BAD_COMMAND
    kCodeDiskError,       // 23 ERROR_CRC
    kCodeNoCodeGiven,     // 24 ERROR_BAD_LENGTH
    kCodeDiskError,       // 25 ERROR_SEEK
    kCodeDiskError,       // 26 ERROR_NOT_DOS_DISK
    kCodeDiskError,       // 27 ERROR_SECTOR_NOT_FOUND
    kCodeDiskError,       // 28 ERROR_OUT_OF_PAPER
    kCodeDiskError,       // 29 ERROR_WRITE_FAULT
    kCodeDiskError,       // 30 ERROR_READ_FAULT
    kCodeDiskError,       // 31 ERROR_GEN_FAILURE
    kCodeAccessDenied,    // 32 ERROR_SHARING_VIOLATION
    kCodeAccessDenied,    // 33 ERROR_LOCK_VIOLATION
    kCodeDiskError,       // 34 ERROR_WRONG_DISK
    kCodeDiskError,       // 35
    kCodeAccessDenied,    // 36 ERROR_SHARING_BUFFER_EXCEEDED
    kCodeBadPath,         // 37
    kCodeInputEnded,      // 38 ERROR_HANDLE_EOF
    kCodeDiskFull,        // 39 ERROR_HANDLE_DISK_FULL
};

// The network resource or device is no longer there: a disk unplugged, or
// on Linux one whose FUSE driver ended (ENOTCONN).
constexpr std::uint32_t kErrorDeviceGone = 55;
constexpr std::uint32_t kErrorInvalidParameter = 87;
// A name with characters the disk does not take (a colon on FAT, say).
constexpr std::uint32_t kErrorInvalidName = 123;
// A folder where a file was meant.
constexpr std::uint32_t kErrorDirectory = 267;
// A file altered from outside while it was open: on Linux, a game log
// another program cut short while it was read.
constexpr std::uint32_t kErrorFileInvalid = 1006;
constexpr std::uint32_t kErrorDiskFull = 112;
// A handle that is not open for the call: a stream that was closed before
// the program started, or one open only the other way (POSIX's EBADF, as
// posix_support.cpp maps it).
constexpr std::uint32_t kErrorInvalidTargetHandle = 114;
// A pipe whose other end has gone: ERROR_BROKEN_PIPE, ERROR_NO_DATA ("the
// pipe is being closed"), which a write to it gives on Windows, and
// ERROR_PIPE_NOT_CONNECTED, which it gives under wine.
constexpr std::uint32_t kErrorBrokenPipe = 109;
constexpr std::uint32_t kErrorNoData = 232;
constexpr std::uint32_t kErrorPipeNotConnected = 233;

}  // namespace

int CodeOfWindowsError(std::uint32_t windows_error) {
  if (windows_error < kCodesOfFirstErrors.size()) return kCodesOfFirstErrors[windows_error];
  if (windows_error == kErrorInvalidParameter) return kCodeInvalidRequest;
  if (windows_error == kErrorDiskFull) return kCodeDiskFull;
  if (windows_error == kErrorInvalidTargetHandle) return kCodeNotOpen;
  if (windows_error == kErrorBrokenPipe || windows_error == kErrorNoData ||
      windows_error == kErrorPipeNotConnected) {
    return kCodePipeClosed;
  }
  if (windows_error == kErrorDeviceGone) return kCodeDriveNotReady;
  if (windows_error == kErrorDirectory) return kCodeAccessDenied;
  if (windows_error == kErrorFileInvalid) return kCodeDiskError;
  return kCodeBadPath;
}

const char* WordsOfWindowsError(std::uint32_t windows_error) {
  switch (windows_error) {
    case kErrorDeviceGone: return "the disk is not connected";
    case kErrorInvalidName: return "the name is not allowed on that disk";
    case kErrorDirectory: return "it is a folder";
    case kErrorFileInvalid: return "the file changed while it was read";
    default: return nullptr;
  }
}

}  // namespace velmarro
