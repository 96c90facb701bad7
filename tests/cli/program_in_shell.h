#pragma once

// Runs the built velmarro-convert through bash, with real pipes, FIFOs,
// links and redirections.

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/support/test_files.h"

namespace velmarro::test_support {

// Runs `script` with bash in `dir`, the program's path in $convert; its
// stdout and stderr, unless the script sends them elsewhere, land in
// dir/stdout and dir/stderr. Returns the exit status, or 128 + the signal
// that ended bash. SIGPIPE ends the script's programs, as in a terminal,
// though this process may ignore it (an ignored signal stays ignored in the
// programs it starts).
inline int RunShell(const TempDir& dir, const std::string& script) {
  WriteFile(dir.Path("script.sh"),
            "convert='" VELMARRO_CONVERT_PROGRAM "'\n{\n" + script + "\n} > stdout 2> stderr\n");
  const std::string command = "cd '" + dir.Path("") + "' && exec bash script.sh";
  void (*const previous)(int) = std::signal(SIGPIPE, SIG_DFL);
  const int status = std::system(command.c_str());
  std::signal(SIGPIPE, previous);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmarro::test_support
