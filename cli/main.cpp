#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "core/platform/file_layer.h"
#ifdef _WIN32
#include "cli/windows_text.h"
#endif

int main(int argc, char** argv) {
  velmarro::platform::PrepareStandardStreams();
  velmarro::platform::RemoveNewFilesOnInterrupt();
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    if (std::optional<std::wstring> lost = velmarro::ArgumentLostInCodePage(args)) {
      velmarro::MessageBuffer::WriteText(*lost);
      return velmarro::kExitSomeFailed;
    }
    velmarro::MessageBuffer messages;
    std::ostream err(&messages);
    err << std::unitbuf;
    return velmarro::RunConvertCommand(args, std::cout, err);
#else
    return velmarro::RunConvertCommand(args, std::cout, std::cerr);
#endif
  } catch (const std::bad_alloc&) {
    std::fputs(velmarro::kConvertOutOfMemoryMessage, stderr);
    return velmarro::kExitSomeFailed;
  }
}
