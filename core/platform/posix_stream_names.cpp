// Names that stand for a stream the program already has, on POSIX systems:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and the
// symbolic links that lead to them. Opening such a name would open anew
// what the descriptor leads to (and through /proc a pipe has no name, a
// deleted file a false one); the descriptor itself is used instead.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

namespace fs = std::filesystem;

std::optional<int> DescriptorNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0) {
    return std::nullopt;
  }
  return number;
}

bool SameFile(const std::string& a, const char* b) {
  struct stat first{};
  struct stat second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The descriptor `path` itself names, its links not followed: by its
// spelling (which works without /proc, too), or by its folder being this
// process's /proc/self/fd however that is reached.
std::optional<int> DescriptorSpelled(const std::string& path) {
  const fs::path normal = fs::path(path).lexically_normal();
  const std::string folder = normal.parent_path().string();
  const std::string name = normal.filename().string();
  if (folder == "/dev") {
    if (name == "stdin") return STDIN_FILENO;
    if (name == "stdout") return STDOUT_FILENO;
    if (name == "stderr") return STDERR_FILENO;
  }
  const std::optional<int> number = DescriptorNumber(name);
  if (!number) return std::nullopt;
  if (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd" ||
      folder == "/proc/" + std::to_string(::getpid()) + "/fd") {
    return number;
  }
  const fs::path parent = fs::path(path).parent_path();
  if (SameFile(parent.empty() ? std::string(".") : parent.string(), "/proc/self/fd")) {
    return number;
  }
  return std::nullopt;
}

// True for a descriptor the program was given when it started. Every one
// the program opens itself is close-on-exec, and starting a program closes
// those, so every descriptor it was given is not.
bool WasGiven(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) == 0;
}

}  // namespace

std::optional<int> DescriptorNamed(const std::string& path) {
  std::string step = path;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    if (std::optional<int> fd = DescriptorSpelled(step)) return fd;
    std::optional<std::string> target = LinkTarget(step);
    if (!target) return std::nullopt;
    step = std::move(*target);
  }
  return std::nullopt;
}

bool NamesStream(const std::string& path) {
  return path == kStandardStreamName || DescriptorNamed(path).has_value();
}

FileStatus OpenGivenDescriptor(int fd, FileHandle* handle) {
  *handle = kNoFile;
  if (!WasGiven(fd)) {
    errno = EBADF;
    return Failed();
  }
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return Failed();
  return Hold(copy, Lock::kNo, handle);
}

FileIdentity IdentifyDescriptor(int fd) {
  struct stat info{};
  if (WasGiven(fd) && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return IdentityOf(info);
  return {0, 0, "/dev/fd/" + std::to_string(fd)};
}

// Used by PlanJobs (cli/job_plan.cpp, `reads_stream_of`); the refusal's
// words are in RunJob, cli/convert_command.cpp.
std::optional<FileIdentity> IdentifyReadOnce(const std::string& path) {
  std::optional<int> fd = DescriptorNamed(path);
  if (path == kStandardStreamName) fd = STDIN_FILENO;
  struct stat info{};
  if (fd) {
    if (!WasGiven(*fd) || ::fstat(*fd, &info) != 0) return std::nullopt;
    return IdentityOf(info);
  }
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOf(info);
}

}  // namespace velmarro::platform
