#include "core/platform/posix_new_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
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

}  // namespace

NewFileName NextNewFileName() {
  static std::atomic<unsigned> serial{0};
  NewFileName name{};
  std::snprintf(name.text, sizeof name.text, ".velmarro-%08x%08x",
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
