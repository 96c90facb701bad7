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
#include <windows.h>

#include "cli/windows_text.h"

namespace {

// Windows calls a program's TLS callbacks once the DLLs it imports are
// ready, before its C runtime starts: the earliest moment a handler of its
// own can take Ctrl-C. Until then the system's default handler ends the
// process, and wine's ends it with status 0.
void NTAPI HandleInterruptsFromTheStart(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) velmarro::platform::RemoveNewFilesOnInterrupt();
}

}  // namespace

// The linker gathers the .CRT$XL* sections into the list of TLS callbacks.
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK velmarro_interrupt_callback = HandleInterruptsFromTheStart;
#endif

int main(int argc, char** argv) {
  velmarro::platform::PrepareStandardStreams();
#ifndef _WIN32
  velmarro::platform::RemoveNewFilesOnInterrupt();
#endif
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
