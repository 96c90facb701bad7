#pragma once

#include <string_view>

namespace velmarro {

// True for a path no file is opened with (code 64): an empty one, one holding
// a "*" or "?" pattern, or one holding a NUL byte, which the system would
// read as a shorter path naming another file.
inline bool IsRefusedPath(std::string_view path) {
  return path.empty() ||
         path.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos;
}

}  // namespace velmarro
