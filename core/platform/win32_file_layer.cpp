// The file layer on Windows: the kernel32 calls themselves, ANSI forms.
//
// Every call runs with the process error mode set to 0x8001, so that Windows
// shows no box of its own (a drive that is not ready, for instance), and with
// the thread's last error cleared before it and read after it. A call is
// judged by its last error, whatever it returned; only CreateFileA is judged
// by its handle (OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS behind on success)
// and GetFileType by its value.

#include <windows.h>

#include "core/platform/file_layer.h"
#include "core/platform/win32_support.h"

namespace velmarro::platform {

FileStatus OpenUnshared(const std::string& path, DWORD access, DWORD disposition,
                        FileHandle* handle, DWORD share) {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.lpSecurityDescriptor = nullptr;
  security.bInheritHandle = TRUE;
  DWORD last_error = 0;
  HANDLE file = CallQuietly(
      [&] {
        return CreateFileA(path.c_str(), access, share, &security, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      },
      &last_error);
  if (file == INVALID_HANDLE_VALUE) {
    *handle = kNoFile;
    // Windows refuses to open a folder as it refuses a file held elsewhere.
    if (last_error == ERROR_ACCESS_DENIED && IsFolder(path)) last_error = ERROR_DIRECTORY;
    return FileStatus::Failure(last_error);
  }
  *handle = reinterpret_cast<FileHandle>(file);
  return FileStatus::Success();
}

namespace {

// A copy of the process's standard input or output handle, inheritable as
// the other handles are. A disk file behind it is held by the handle the
// stream was opened with, which lets no open without sharing succeed.
FileStatus OpenStandardStream(DWORD stream, FileHandle* handle) {
  *handle = kNoFile;
  const HANDLE process = GetCurrentProcess();
  HANDLE copy = nullptr;
  DWORD last_error = 0;
  const bool copied = CallQuietly(
      [&] {
        const HANDLE original = GetStdHandle(stream);
        return original != nullptr && original != INVALID_HANDLE_VALUE &&
               DuplicateHandle(process, original, process, &copy, 0, TRUE,
                               DUPLICATE_SAME_ACCESS);
      },
      &last_error);
  if (!copied) return FileStatus::Failure(last_error != 0 ? last_error : ERROR_INVALID_HANDLE);
  *handle = reinterpret_cast<FileHandle>(copy);
  return FileStatus::Success();
}

}  // namespace

FileStatus CurrentPosition(FileHandle handle, std::uint64_t* offset) {
  LONG high = 0;
  DWORD low = 0;
  FileStatus status =
      Judged([&] { return low = SetFilePointer(Win32Handle(handle), 0, &high, FILE_CURRENT); });
  *offset = status.ok ? (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low : 0;
  return status;
}

FileStatus MoveTo(FileHandle handle, std::uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  const LONG low = static_cast<LONG>(offset & 0xFFFFFFFFu);
  return Judged([&] { return SetFilePointer(Win32Handle(handle), low, &high, FILE_BEGIN); });
}

FileStatus OpenForReading(const std::string& path, FileHandle* handle, ReadSharing sharing) {
  if (path == kStandardStreamName) return OpenStandardStream(STD_INPUT_HANDLE, handle);
  // Shared with readers: a file open for writing anywhere is refused, and
  // no writer opens it while it is read.
  return OpenUnshared(path, GENERIC_READ, OPEN_EXISTING, handle,
                      sharing == ReadSharing::kWithReaders ? FILE_SHARE_READ : 0);
}

// The schedule goes to standard output through the handle itself, so its
// bytes pass unchanged: no C runtime text mode turns its CR LF into anything else.
FileStatus OpenForWriting(const std::string& path, FileHandle* handle) {
  if (path == kStandardStreamName) return OpenStandardStream(STD_OUTPUT_HANDLE, handle);
  return OpenUnshared(path, GENERIC_WRITE, OPEN_ALWAYS, handle);
}

bool IsDiskFile(FileHandle handle) {
  DWORD ignored = 0;
  return CallQuietly([&] { return GetFileType(Win32Handle(handle)); }, &ignored) ==
         FILE_TYPE_DISK;
}

FileStatus ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::uint32_t size,
                  std::uint32_t* count) {
  *count = 0;
  FileStatus status = MoveTo(handle, offset);
  // A pipe or console has no offsets; it is read in order, which is what the
  // reader asks for anyway.
  if (!status.ok && !IsDiskFile(handle)) status = FileStatus::Success();
  if (!status.ok) return status;
  DWORD read = 0;
  status = Judged([&] { return ReadFile(Win32Handle(handle), buffer, size, &read, nullptr); });
  // A pipe whose writer has closed it is at its end.
  if (!status.ok && status.error == ERROR_BROKEN_PIPE) return FileStatus::Success();
  if (status.ok) *count = read;
  return status;
}

FileStatus Write(FileHandle handle, const void* bytes, std::uint32_t size, std::uint32_t* count) {
  DWORD written = 0;
  FileStatus status =
      Judged([&] { return WriteFile(Win32Handle(handle), bytes, size, &written, nullptr); });
  *count = written;
  return status;
}

FileStatus SetEndOfFile(FileHandle handle) {
  return Judged([&] { return ::SetEndOfFile(Win32Handle(handle)); });
}

FileStatus Close(FileHandle handle) {
  return Judged([&] { return CloseHandle(Win32Handle(handle)); });
}

}  // namespace velmarro::platform
