#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The one place that talks to the operating system's files. Each platform has
// its own implementation of these calls (POSIX or Win32); nothing above this
// layer knows which one it runs on. Failures come back as Windows error
// numbers, which `CodeOfWindowsError` turns into the conversion's codes.
namespace velmarro::platform {

using WindowsError = std::uint32_t;

// The outcome of one call: success, or failure with its Windows error (which
// may be 0 when the system gave none).
struct FileStatus {
  bool ok = true;
  WindowsError error = 0;

  static FileStatus Success() { return {}; }
  static FileStatus Failure(WindowsError error) { return {false, error}; }
};

// An open file; kNoFile when none. On Windows it is opened inheritable, with
// the security attributes the program has always passed, and nothing there
// starts another program that could inherit it. On POSIX it is close-on-exec:
// the toolkit may start helper programs (a file dialog's, say), and an
// inherited descriptor would keep the file locked after the run ends.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The name that opens standard input for reading and standard output for
// writing, as command-line tools do; a file of that name is reached as "./-".
// The handle is a copy of the process's own, so closing it leaves the stream
// itself open. When the stream is a disk file it is held as a named file is.
inline constexpr std::string_view kStandardStreamName = "-";

// Opens an existing file for reading, without sharing: while it is open no
// other open of the same file succeeds, in this process or another.
FileStatus OpenForReading(const std::string& path, FileHandle* handle);

// Opens a file for writing without sharing, creating it when it does not
// exist. An existing file is not emptied here.
FileStatus OpenForWriting(const std::string& path, FileHandle* handle);

// True for a file on a disk; false for a device, pipe or terminal.
bool IsDiskFile(FileHandle handle);

// Reads up to `size` bytes starting at absolute `offset`; `*count` is 0 at
// the end of the file.
FileStatus ReadAt(FileHandle handle, std::uint64_t offset, void* buffer,
                  std::uint32_t size, std::uint32_t* count);

// Writes `size` bytes at the current position; `*count` says how many went out.
FileStatus Write(FileHandle handle, const void* bytes, std::uint32_t size,
                 std::uint32_t* count);

// Moves the position of a file opened for writing back to its start.
FileStatus MoveToStart(FileHandle handle);

// Ends the file at the current position.
FileStatus SetEndOfFile(FileHandle handle);

// Releases the handle.
FileStatus Close(FileHandle handle);

}  // namespace velmarro::platform
