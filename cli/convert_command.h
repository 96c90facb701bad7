#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmarro {

// Every exit status velmarro-convert ends with, and where each is decided;
// --help (kConvertCommandUsage) and so the manual page list them all:
//   0           every game log converted         kExitConverted, below
//   1           any game log failed              kExitSomeFailed, below
//   2           a usage error                    kExitUsage, below
//   128 + N     signal N ended the run (POSIX)   core/platform/posix_new_files.cpp
//   0xC000013A  Ctrl-C, Ctrl-Break or a closed   core/platform/win32_replacement.cpp
//               console ended it (Windows)
//   255         the system itself is damaged     kExitSystemDamaged, core/error_state.cpp
inline constexpr int kExitConverted = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// What velmarro-convert says when memory runs out: words that need no memory
// of their own.
inline constexpr const char* kConvertOutOfMemoryMessage =
    "velmarro-convert: out of memory (error 7)\n";

// Runs `velmarro-convert` with the arguments that follow the program's name:
// converts each game log named, prints one line per file on `err` and returns
// the exit status. Help and version go to `out`.
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velmarro
