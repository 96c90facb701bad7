// Which file a name or a standard stream stands for, on Windows: its
// volume's serial number and its index there, or the folder it would be made
// in and its name there in upper case. These calls are judged by what they
// return, and by the last error only when they failed.

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"
#include "core/platform/win32_support.h"

namespace velmarro::platform {

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = PathOfName(path).parent_path();
  return folder.empty() ? std::string(".") : NameOfPath(folder);
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file `handle` stands for: its volume's serial number and its index
// there. A handle that a Unix shell passed to a program under wine has no
// volume to ask about; its number still tells it apart.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle, std::string name = {}) {
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD ignored = 0;
  if (CallQuietly([&] { return GetFileInformationByHandle(handle, &info); }, &ignored)) {
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        std::move(name)};
  }
  FILE_ID_INFO id{};
  if (!CallQuietly([&] { return GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id); },
                   &ignored)) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  std::memcpy(&number, id.FileId.Identifier, sizeof number);
  return FileIdentity{0, number, std::move(name), false};
}

// Errors that say no file can be reached by a name, so opening it fails too.
bool LeadsNowhere(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

// Opens `path`, a file or a folder, only to ask which it is: an open that
// reads and writes nothing, so no other open of the file stands in its way;
// the console, which opens only for reading or writing, is opened to read.
// `*open_error` is the open's error, 0 when it opened.
Identification IdentityOfPath(const std::string& path, DWORD* open_error,
                              std::string name = {}) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (const DWORD access : {DWORD{0}, DWORD{GENERIC_READ}}) {
    handle = CallQuietly(
        [&] {
          return CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        },
        open_error);
    if (handle != INVALID_HANDLE_VALUE || LeadsNowhere(*open_error)) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    if (*open_error == 0) *open_error = ERROR_GEN_FAILURE;
    return {LeadsNowhere(*open_error) ? Identification::Kind::kNoFile
                                      : Identification::Kind::kCannotTell,
            {}};
  }
  *open_error = 0;
  DWORD type_error = 0;
  const DWORD type = CallQuietly([&] { return GetFileType(handle); }, &type_error);
  std::optional<FileIdentity> identity;
  // A device (NUL, CON, a port) is written in place and is no file of a run.
  if (type == FILE_TYPE_DISK) identity = IdentityOfHandle(handle, std::move(name));
  CloseHandle(handle);
  if (type != FILE_TYPE_DISK && (type != FILE_TYPE_UNKNOWN || type_error == 0)) {
    return {Identification::Kind::kNoFile, {}};
  }
  if (!identity) return {Identification::Kind::kCannotTell, {}};
  return {Identification::Kind::kFile, std::move(*identity)};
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

}  // namespace

Identification IdentifyFile(const std::string& path) {
  // A device is no file of a run, and opening a port or the console only
  // to ask what it is could wait for it.
  if (DeviceOfName(path)) return {Identification::Kind::kNoFile, {}};
  DWORD open_error = 0;
  Identification file = IdentityOfPath(path, &open_error);
  if (open_error != ERROR_FILE_NOT_FOUND) return file;
  return IdentityOfPath(FolderOf(path), &open_error,
                        UpperCase(NameOfPath(PathOfName(path).filename())));
}

std::string CaseKey(const std::string& name) { return UpperCase(name); }

bool OneFileUnderBothNames(const std::string& first, const std::string& second) {
  const Identification first_file = IdentifyFile(first);
  return first_file.kind == Identification::Kind::kFile && first_file.identity.name.empty() &&
         first_file == IdentifyFile(second);
}

Identification IdentifyStandardStream(StandardStream stream) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  // A closed stream is no file, and none can take its place.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return {Identification::Kind::kNoFile, {}};
  }
  DWORD error = 0;
  const DWORD type = CallQuietly([&] { return GetFileType(handle); }, &error);
  if (type == FILE_TYPE_UNKNOWN && error != 0) return {Identification::Kind::kCannotTell, {}};
  if (type != FILE_TYPE_DISK) return {Identification::Kind::kNoFile, {}};
  std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  if (!identity) return {Identification::Kind::kCannotTell, {}};
  return {Identification::Kind::kFile, std::move(*identity)};
}

}  // namespace velmarro::platform
