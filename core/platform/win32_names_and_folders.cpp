// On Windows: the names that stand for streams, how many files a run may
// open, which names are folders, and folders made with the folders above them.

#include <windows.h>

#include <filesystem>
#include <limits>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"
#include "core/platform/win32_support.h"

namespace velmarro::platform {

// Only "-": Windows has no names for the handles a program was given.
bool NamesStream(const std::string& path) { return path == kStandardStreamName; }

// Standard input is read once; a named file, pipe or device is opened anew
// by each reader, and only one job can name standard input. Used by PlanJobs
// (cli/job_plan.cpp, `reads_stream_of`); the refusal's words: cli/convert_command.cpp.
std::optional<FileIdentity> IdentifyReadOnce(const std::string& path) {
  if (path == kStandardStreamName) return FileIdentity{0, 0, std::string(kStandardStreamName)};
  return std::nullopt;
}

// A process may have millions of handles open.
std::size_t FilesLeftToOpen() { return std::numeric_limits<std::size_t>::max(); }

bool IsFolder(const std::string& path) {
  DWORD ignored = 0;
  const DWORD attributes = CallQuietly([&] { return GetFileAttributesA(path.c_str()); }, &ignored);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileStatus MakeFolders(const std::string& path) {
  // One folder after the other below the root, each there already (made by
  // another run just now, say) or made here.
  const std::filesystem::path folder = PathOfName(path);
  // Windows drops a space or dot that ends a folder's name when it makes
  // the folder, but not from a path through it: the schedules would go to a
  // folder that is not there. Such a name is refused before any is made.
  for (const std::filesystem::path& part : folder.relative_path()) {
    const std::wstring& name = part.native();
    if (name != L"." && name != L".." && !name.empty() &&
        (name.back() == L' ' || name.back() == L'.')) {
      return FileStatus::Failure(ERROR_INVALID_NAME);
    }
  }
  std::filesystem::path made = folder.root_path();
  for (const std::filesystem::path& part : folder.relative_path()) {
    made /= part;
    const std::string name = NameOfPath(made);
    if (IsFolder(name)) continue;
    DWORD last_error = 0;
    const BOOL created =
        CallQuietly([&] { return CreateDirectoryA(name.c_str(), nullptr); }, &last_error);
    if (!created && last_error != ERROR_ALREADY_EXISTS) {
      return FileStatus::Failure(last_error != 0 ? last_error : ERROR_GEN_FAILURE);
    }
    // A file in the folder's place.
    if (!IsFolder(name)) return FileStatus::Failure(ERROR_ALREADY_EXISTS);
  }
  return FileStatus::Success();
}

}  // namespace velmarro::platform
