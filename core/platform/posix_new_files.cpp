#include "core/platform/posix_new_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "core/platform/file_layer.h"

namespace velmarro::platform {
namespace {

struct ListedFile {
  int folder;
  NewFileName name;
};

// Made once and never destroyed, so that an interrupt while the process
// ends still finds them whole.
struct NewFiles {
  std::mutex names;
  std::vector<ListedFile> listed;
};

NewFiles& TheNewFiles() {
  static NewFiles* const files = new NewFiles;
  return *files;
}

// Waits for one of `signals`, blocked in every thread, then removes the new
// files not in place and ends the process as the signal would have. In a
// thread of its own, not a signal handler, so that it may wait for a step
// that is giving a name or putting a file in place to finish.
[[noreturn]] void EndOnInterrupt(sigset_t signals) {
  int signal = 0;
  while (::sigwait(&signals, &signal) != 0) {
  }
  NewFiles& files = TheNewFiles();
  // Never released: no file is named or put in place after this.
  files.names.lock();
  for (const ListedFile& file : files.listed) ::unlinkat(file.folder, file.name.text, 0);
  struct sigaction by_default{};
  by_default.sa_handler = SIG_DFL;
  ::sigaction(signal, &by_default, nullptr);
  sigset_t just_this;
  ::sigemptyset(&just_this);
  ::sigaddset(&just_this, signal);
  ::raise(signal);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  // Not reached: the signal's default action ends the process (one of
  // velmarro-convert's statuses, cli/convert_command.h).
  ::_exit(128 + signal);
}

constexpr char kNewFilePrefix[] = ".velmarro-";

bool IsNewFileName(const char* name) {
  const std::size_t prefix = sizeof kNewFilePrefix - 1;
  if (std::strlen(name) != kNewFileNameLength || std::strncmp(name, kNewFilePrefix, prefix) != 0) {
    return false;
  }
  for (const char* digit = name + prefix; *digit != '\0'; ++digit) {
    if (!std::isxdigit(static_cast<unsigned char>(*digit))) return false;
  }
  return true;
}

// Whether `name` in `folder` still leads to the open file `fd`.
bool StillNamed(int fd, int folder, const char* name) {
  struct stat open_file{};
  struct stat named{};
  return ::fstat(fd, &open_file) == 0 &&
         ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Removes the new file `name` in `folder` when no run holds it.
void RemoveIfLeft(int folder, const char* name) {
  int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) return;
  struct stat info{};
  // Unlinked while the lock is held: the run that made it, were it alive,
  // would find it gone once it got the lock, and make another.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, folder, name)) {
    ::unlinkat(folder, name, 0);
  }
  ::close(fd);
}

}  // namespace

bool HoldNewFile(int fd, int folder, const char* name) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked != 0 || StillNamed(fd, folder, name);
}

void RemoveLeftNewFiles(int folder, const std::string& path) {
  static std::mutex swept_guard;
  static std::set<std::string> swept;
  {
    const std::lock_guard<std::mutex> guard(swept_guard);
    if (!swept.insert(path).second) return;
  }
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* const listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closed(listing, ::closedir);
  while (const dirent* entry = ::readdir(listing)) {
    if (IsNewFileName(entry->d_name)) RemoveIfLeft(folder, entry->d_name);
  }
}

NewFileName NextNewFileName() {
  static std::atomic<unsigned> serial{0};
  NewFileName name{};
  std::snprintf(name.text, sizeof name.text, "%s%08x%08x", kNewFilePrefix,
                static_cast<unsigned>(::getpid()), serial++);
  return name;
}

std::unique_lock<std::mutex> HoldNewFileNames() {
  return std::unique_lock<std::mutex>(TheNewFiles().names);
}

void ListNewFile(int folder, const char* name) {
  ListedFile file{folder, {}};
  std::snprintf(file.name.text, sizeof file.name.text, "%s", name);
  TheNewFiles().listed.push_back(file);
}

void UnlistNewFile(int folder, const char* name) {
  std::vector<ListedFile>& listed = TheNewFiles().listed;
  for (auto file = listed.begin(); file != listed.end(); ++file) {
    if (file->folder == folder && std::strcmp(file->name.text, name) == 0) {
      listed.erase(file);
      return;
    }
  }
}

void RemoveNewFilesOnInterrupt() {
  sigset_t blocked;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return;
  sigset_t signals;
  ::sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One that whoever started the program ignores (nohup, a background job
    // of a shell) or blocks stays so.
    struct sigaction current{};
    if (::sigismember(&blocked, signal) == 1 || ::sigaction(signal, nullptr, &current) != 0 ||
        current.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaddset(&signals, signal);
  }
  // Blocked before any other thread starts, so every thread inherits it and
  // only the waiting thread takes the signal.
  if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  try {
    std::thread(EndOnInterrupt, signals).detach();
  } catch (const std::exception&) {
    // Without the thread the signals end the process as they always would.
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

}  // namespace velmarro::platform
