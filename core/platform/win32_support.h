#pragma once

// What the Windows file layer's sources share: every kernel32 call made
// quietly and judged by its last error, opening a file without sharing, and
// the folder of a path.

#include <windows.h>

#include <string>

#include "core/platform/file_layer.h"

namespace velmarro::platform {

inline constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

template <typename Call>
auto CallQuietly(Call call, DWORD* last_error) {
  const UINT previous_mode = SetErrorMode(kQuietErrorMode);
  SetLastError(0);
  auto result = call();
  *last_error = GetLastError();
  SetErrorMode(previous_mode);
  return result;
}

// For the calls judged by the last error alone.
template <typename Call>
FileStatus Judged(Call call) {
  DWORD last_error = 0;
  CallQuietly(call, &last_error);
  return last_error == 0 ? FileStatus::Success() : FileStatus::Failure(last_error);
}

inline HANDLE Win32Handle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Opens `path` without sharing (or sharing it only as `share` says), with a
// handle a child process could inherit, as both files of a conversion are
// opened.
FileStatus OpenUnshared(const std::string& path, DWORD access, DWORD disposition,
                        FileHandle* handle, DWORD share = 0);

// The folder a path's file is in ("." for a bare name), in win32_file_identity.cpp.
std::string FolderOf(const std::string& path);

// True when `path` names a folder, in win32_names_and_folders.cpp.
bool IsFolder(const std::string& path);

}  // namespace velmarro::platform
