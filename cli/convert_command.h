#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmarro {

// Exit statuses of velmarro-convert.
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
