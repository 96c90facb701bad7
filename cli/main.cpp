#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "core/platform/file_layer.h"

int main(int argc, char** argv) {
  velmarro::platform::PrepareStandardStreams();
  velmarro::platform::RemoveNewFilesOnInterrupt();
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return velmarro::RunConvertCommand(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::fputs(velmarro::kConvertOutOfMemoryMessage, stderr);
    return velmarro::kExitSomeFailed;
  }
}
