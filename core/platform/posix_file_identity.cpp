// Which file a name or a standard stream stands for, on POSIX systems: its
// device and inode, or the folder it would be made in and its name there.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {

namespace fs = std::filesystem;

std::string FollowLinks(std::string path) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    std::optional<std::string> target = LinkTarget(path);
    if (!target) return path;
    path = std::move(*target);
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

FileIdentity IdentityOf(const struct stat& info, std::string name) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          std::move(name)};
}

Identification IdentifyFile(const std::string& path) {
  if (std::optional<int> fd = DescriptorNamed(path)) {
    return {Identification::Kind::kFile, IdentifyDescriptor(*fd)};
  }
  // A name that leads to no file here fails to open too, for the same reason.
  const Identification no_file{Identification::Kind::kNoFile, {}};
  // The system follows every link itself, those in /proc that lead to a
  // pipe or a deleted file included; their text leads nowhere.
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) return {Identification::Kind::kFile, IdentityOf(info)};
  const std::string target = FollowLinks(path);
  if (::stat(target.c_str(), &info) == 0) return {Identification::Kind::kFile, IdentityOf(info)};
  if (errno != ENOENT) return no_file;
  if (::stat(FolderOf(target).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return no_file;
  return {Identification::Kind::kFile,
          IdentityOf(info, fs::path(target).filename().string())};
}

Identification IdentifyStandardStream(StandardStream stream) {
  struct stat info{};
  const int fd = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
  if (::fstat(fd, &info) != 0) return {Identification::Kind::kCannotTell, {}};
  if (!S_ISREG(info.st_mode)) return {Identification::Kind::kNoFile, {}};
  return {Identification::Kind::kFile, IdentityOf(info)};
}

}  // namespace velmarro::platform
