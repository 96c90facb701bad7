// Which file a name stands for, and schedules made whole beside their place
// and moved over it, on Windows. These calls are judged by what they return,
// and by the last error only when they failed.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"
#include "core/platform/win32_support.h"

namespace velmarro::platform {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

template <typename Call>
FileStatus ByResult(Call call) {
  DWORD last_error = 0;
  if (CallQuietly(call, &last_error)) return FileStatus::Success();
  return FileStatus::Failure(last_error != 0 ? last_error : ERROR_GEN_FAILURE);
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle, std::string name = {}) {
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD ignored = 0;
  if (!CallQuietly([&] { return GetFileInformationByHandle(handle, &info); }, &ignored)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      std::move(name)};
}

// Opens `path`, a file or a folder, only to ask which it is: an open that
// reads and writes nothing, so no other open of the file stands in its way.
std::optional<FileIdentity> IdentityOfPath(const std::string& path, DWORD* last_error,
                                           std::string name = {}) {
  const HANDLE handle = CallQuietly(
      [&] {
        return CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      },
      last_error);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity = IdentityOfHandle(handle, std::move(name));
  CloseHandle(handle);
  return identity;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = PathOfName(path).parent_path();
  return folder.empty() ? std::string(".") : NameOfPath(folder);
}

// Names differ on Windows only as their upper case does, in every script
// ("Ärger.csv" is "ärger.csv").
std::string UpperCase(const std::string& name) {
  std::wstring wide = PathOfName(name).native();
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                static_cast<int>(wide.size()), wide.data(), static_cast<int>(wide.size()),
                nullptr, nullptr, 0);
  return NameOfPath(wide);
}

// A name for the new file beside `target` that no other run picks: hidden
// by its dot from most listings, and telling whose it is.
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  char tail[64];
  std::snprintf(tail, sizeof tail, ".velmarro-%lu-%u-%lu.tmp", GetCurrentProcessId(), serial++,
                GetTickCount());
  return NameOfPath(PathOfName(FolderOf(target)) /
                    PathOfName("." + NameOfPath(PathOfName(target).filename()) + tail));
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

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  DWORD last_error = 0;
  if (std::optional<FileIdentity> identity = IdentityOfPath(path, &last_error)) return identity;
  if (last_error != ERROR_FILE_NOT_FOUND) return std::nullopt;
  return IdentityOfPath(FolderOf(path), &last_error,
                        UpperCase(NameOfPath(PathOfName(path).filename())));
}

std::optional<FileIdentity> IdentifyStandardStream(StandardStream stream) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (!IsDiskFile(reinterpret_cast<FileHandle>(handle))) return std::nullopt;
  return IdentityOfHandle(handle);
}

FileStatus OpenReplacement(const std::string& path, Replacement* replacement, TemporaryFile) {
  *replacement = Replacement{};
  if (path == kStandardStreamName) return OpenForWriting(path, &replacement->file);
  // An existing schedule is opened as it would be written in place, so one
  // that another program holds, or that may not be written, is refused now.
  // It cannot be held on: a file open anywhere cannot be moved over.
  FileHandle probe = kNoFile;
  FileStatus status = OpenUnshared(path, GENERIC_WRITE, OPEN_EXISTING, &probe);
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
      attributes = info.dwFileAttributes & kAttributesKept;
    }
    Close(probe);
    probe = kNoFile;
  }
  replacement->temporary = TemporaryNameBeside(replacement->target);
  status = OpenUnshared(replacement->temporary, GENERIC_WRITE, CREATE_NEW, &replacement->file);
  if (!status.ok) return status;
  if (attributes != 0) {
    DWORD ignored = 0;
    CallQuietly([&] { return SetFileAttributesA(replacement->temporary.c_str(), attributes); },
                &ignored);
  }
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
  FileStatus closed = Close(r.file);
  if (status.ok) status = closed;
  if (status.ok) {
    status = ByResult([&] {
      return MoveFileExA(r.temporary.c_str(), r.target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    });
  }
  if (!status.ok) DeleteQuietly(r.temporary);
  r = Replacement{};
  return status;
}

void DiscardReplacement(Replacement* replacement) {
  if (replacement->file != kNoFile) Close(replacement->file);
  if (replacement->replaces) DeleteQuietly(replacement->temporary);
  *replacement = Replacement{};
}

// A standard handle that is closed is null, and no file takes its place.
void PrepareStandardStreams() {}

}  // namespace velmarro::platform
