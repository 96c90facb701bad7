// Schedules made whole beside their place and put there (by ReplaceFile over
// an existing one), on Windows; which file a name stands for is
// win32_file_identity.cpp's. These
// calls are judged by what they return, and by the last error only when they
// failed.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"
#include "core/platform/win32_support.h"

namespace velmarro::platform {
namespace {

template <typename Call>
FileStatus ByResult(Call call) {
  DWORD last_error = 0;
  if (CallQuietly(call, &last_error)) return FileStatus::Success();
  return FileStatus::Failure(last_error != 0 ? last_error : ERROR_GEN_FAILURE);
}

// The new files of this process not yet in place, by name, for an interrupt
// to remove. A file is put in place while the list is held, so an interrupt
// finds every one of them either in place or still new.
struct NewFiles {
  std::mutex mutex;
  std::vector<std::string> names;

  void Add(const std::string& name) {
    std::lock_guard lock(mutex);
    names.push_back(name);
  }
  // Called with `mutex` held.
  void Remove(const std::string& name) { std::erase(names, name); }
};

NewFiles& NewFilesOfThisProcess() {
  static NewFiles files;
  return files;
}

// A name beside `target` for the new file: `.velmarro-` and 16 hexadecimal
// digits, as long for every target, so that any name the folder can hold
// can be replaced. Hidden by its dot from most listings, and telling whose
// it is.
std::string NameBeside(const std::string& target, std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, ".velmarro-%016llX", static_cast<unsigned long long>(number));
  return NameOfPath(PathOfName(FolderOf(target)) / PathOfName(name));
}

// The name the replaced file passes through: the new file's with .old, so
// that no other run picks it.
std::string BackupNameOf(const std::string& temporary) { return temporary + ".old"; }

// A number no other new file of this process has; CREATE_NEW settles the
// rare clash with another process's.
std::uint64_t NewFileNumber() {
  static std::atomic<std::uint32_t> serial{0};
  return (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32 | serial++) ^
         (GetTickCount64() * 0x9E3779B97F4A7C15u);
}

// The attributes a replaced schedule passes to the new one; read-only is not
// among them, since a read-only schedule is refused.
constexpr DWORD kAttributesKept =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The path `handle` was reached by once links are followed, in the form a
// path is given (without the \\?\ prefix); none when the system cannot tell.
std::optional<std::string> FinalPathOf(HANDLE handle) {
  DWORD ignored = 0;
  const DWORD size = CallQuietly(
      [&] { return GetFinalPathNameByHandleA(handle, nullptr, 0, FILE_NAME_NORMALIZED); },
      &ignored);
  if (size == 0) return std::nullopt;
  // One byte more than asked for: wine counts the NUL in the length too.
  std::string path(size + 1, '\0');
  const DWORD length = CallQuietly(
      [&] {
        return GetFinalPathNameByHandleA(handle, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED);
      },
      &ignored);
  if (length == 0 || length > path.size()) return std::nullopt;
  path.resize(std::strlen(path.c_str()));
  constexpr std::string_view kLongPrefix = "\\\\?\\";
  constexpr std::string_view kLongUncPrefix = "\\\\?\\UNC\\";
  if (path.starts_with(kLongUncPrefix)) return "\\\\" + path.substr(kLongUncPrefix.size());
  if (path.starts_with(kLongPrefix)) return path.substr(kLongPrefix.size());
  return path;
}

void DeleteQuietly(const std::string& path) {
  DWORD ignored = 0;
  CallQuietly([&] { return DeleteFileA(path.c_str()); }, &ignored);
}

// Whether the new file `handle` goes when its last handle is closed,
// whatever ends the process: set while it is written, cleared just before
// it is put in place.
void DeleteOnClose(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  DWORD ignored = 0;
  CallQuietly(
      [&] {
        return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                          sizeof disposition);
      },
      &ignored);
}

// Makes the new file beside `target` without sharing, with the attributes
// of the schedule it replaces, under a name no other file has.
FileStatus MakeNewFile(const std::string& target, DWORD attributes, Replacement* replacement) {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.bInheritHandle = TRUE;
  constexpr int kTries = 16;
  DWORD last_error = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string name = NameBeside(target, NewFileNumber());
    const HANDLE file = CallQuietly(
        [&] {
          return CreateFileA(name.c_str(), GENERIC_WRITE | DELETE, 0, &security, CREATE_NEW,
                             attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        },
        &last_error);
    if (file != INVALID_HANDLE_VALUE) {
      DeleteOnClose(file, true);
      replacement->file = reinterpret_cast<FileHandle>(file);
      replacement->temporary = name;
      NewFilesOfThisProcess().Add(name);
      return FileStatus::Success();
    }
    if (last_error != ERROR_FILE_EXISTS && last_error != ERROR_ALREADY_EXISTS) break;
  }
  return FileStatus::Failure(last_error != 0 ? last_error : ERROR_GEN_FAILURE);
}

// What ReplaceFile says when it could not put the new file in place: the
// replaced file is in use or may not be removed.
DWORD ReplaceFailure(DWORD error) {
  switch (error) {
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return ERROR_ACCESS_DENIED;
    default:
      return error != 0 ? error : ERROR_GEN_FAILURE;
  }
}

// Puts the closed new file in place of the target. An existing target is
// replaced by ReplaceFile, which gives the new file its access list, its
// attributes and its streams, or fails when it cannot: then the target stays
// as it was. The replaced file goes to a name beside it first, so that no
// failure half-way loses it, and is removed after. A new target is moved
// into place, never over a file that appeared meanwhile.
FileStatus MoveIntoPlace(const std::string& temporary, const std::string& target,
                         const std::string& backup) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD error = 0;
    if (CallQuietly(
            [&] {
              return ReplaceFileA(target.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr,
                                  nullptr);
            },
            &error)) {
      DeleteQuietly(backup);
      return FileStatus::Success();
    }
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The replaced file already bears the backup's name: it gets its own back.
      DWORD ignored = 0;
      CallQuietly([&] { return MoveFileExA(backup.c_str(), target.c_str(), 0); }, &ignored);
    }
    if (error != ERROR_FILE_NOT_FOUND) return FileStatus::Failure(ReplaceFailure(error));
    // Either the target is not there, or the new file is gone (then the move fails too).
    if (CallQuietly(
            [&] {
              return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            },
            &error)) {
      return FileStatus::Success();
    }
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      return FileStatus::Failure(error != 0 ? error : ERROR_GEN_FAILURE);
    }
  }
  return FileStatus::Failure(ERROR_ALREADY_EXISTS);
}

BOOL WINAPI RemoveNewFilesAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  NewFiles& files = NewFilesOfThisProcess();
  // Waits for a file being put in place; none starts after this.
  files.mutex.lock();
  for (const std::string& name : files.names) DeleteQuietly(name);
  // What an interrupted console program ends with on Windows (one of
  // velmarro-convert's statuses, cli/convert_command.h).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

FileStatus OpenReplacement(const std::string& path, Replacement* replacement, TemporaryFile) {
  *replacement = Replacement{};
  if (path == kStandardStreamName) return OpenForWriting(path, &replacement->file);
  // An existing schedule is opened for writing, so one that another program
  // holds, or that may not be written, is refused now; and it is held so
  // until it is replaced. ReplaceFile opens the file it replaces for reading
  // and deleting, sharing everything, and renames it: this handle lets that
  // and nothing more. No other program may write it, and none may read it
  // unless it shares writing with this handle.
  FileHandle probe = kNoFile;
  FileStatus status = OpenUnshared(path, GENERIC_WRITE, OPEN_EXISTING, &probe,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (!status.ok && status.error != ERROR_FILE_NOT_FOUND) return status;
  // Closed however this is left, running out of memory included.
  struct ProbeCloser {
    FileHandle& probe;
    ~ProbeCloser() {
      if (probe != kNoFile) Close(probe);
    }
  } closer{probe};
  replacement->target = path;
  DWORD attributes = 0;
  if (status.ok) {
    // A device (NUL, a port) is written in place.
    if (!IsDiskFile(probe)) {
      replacement->file = probe;
      probe = kNoFile;
      return FileStatus::Success();
    }
    // A symbolic link is replaced at its end, which keeps its attributes.
    replacement->target = FinalPathOf(Win32Handle(probe)).value_or(path);
    DWORD ignored = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (CallQuietly([&] { return GetFileInformationByHandle(Win32Handle(probe), &info); },
                    &ignored)) {
      // Opening it for writing refuses a read-only file on Windows, but not
      // under wine for root: it is refused here as Windows would.
      if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        return FileStatus::Failure(ERROR_ACCESS_DENIED);
      }
      attributes = info.dwFileAttributes & kAttributesKept;
    }
  }
  status = MakeNewFile(replacement->target, attributes, replacement);
  if (!status.ok) return status;
  replacement->held_target = probe;
  probe = kNoFile;
  replacement->replaces = true;
  return FileStatus::Success();
}

FileStatus PutReplacementInPlace(Replacement* replacement) {
  Replacement& r = *replacement;
  if (!r.replaces) {
    FileStatus closed = Close(r.file);
    r = Replacement{};
    return closed;
  }
  // Written through before it takes the target's place, so that a power cut
  // leaves the earlier file or this one.
  FileStatus status = ByResult([&] { return FlushFileBuffers(Win32Handle(r.file)); });
  // Nothing after this allocates, so running out of memory cannot leave the
  // new file behind.
  std::string backup;
  try {
    backup = BackupNameOf(r.temporary);
  } catch (const std::bad_alloc&) {
    DiscardReplacement(replacement);
    return FileStatus::Failure(ERROR_NOT_ENOUGH_MEMORY);
  }
  NewFiles& files = NewFilesOfThisProcess();
  {
    std::lock_guard lock(files.mutex);
    // From here until it is in place a kill the program cannot catch leaves
    // the new file behind: a few system calls. Should the file still go when
    // closed, it is not there to be put in place, and that fails.
    if (status.ok) DeleteOnClose(Win32Handle(r.file), false);
    FileStatus closed = Close(r.file);
    if (status.ok) status = closed;
    if (status.ok) status = MoveIntoPlace(r.temporary, r.target, backup);
    if (!status.ok) DeleteQuietly(r.temporary);
    files.Remove(r.temporary);
  }
  // Replaced, the earlier schedule goes with this last handle.
  if (r.held_target != kNoFile) Close(r.held_target);
  r = Replacement{};
  return status;
}

void DiscardReplacement(Replacement* replacement) {
  Replacement& r = *replacement;
  if (r.file != kNoFile) Close(r.file);
  if (r.held_target != kNoFile) Close(r.held_target);
  if (r.replaces) {
    NewFiles& files = NewFilesOfThisProcess();
    std::lock_guard lock(files.mutex);
    DeleteQuietly(r.temporary);
    files.Remove(r.temporary);
  }
  r = Replacement{};
}

// A standard handle that is closed is null, and no file takes its place.
void PrepareStandardStreams() {}

void RemoveNewFilesOnInterrupt() { SetConsoleCtrlHandler(RemoveNewFilesAndEnd, TRUE); }

}  // namespace velmarro::platform
