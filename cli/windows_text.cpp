#include "cli/windows_text.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "core/platform/file_names.h"

namespace velmarro {
namespace {

void FreeArguments(wchar_t** arguments) { LocalFree(arguments); }

// CommandLineToArgvW, from shell32, which is loaded only when an argument
// may be lost: importing it would load user32 and a dozen more DLLs at every
// start, a fifth of a second under wine.
wchar_t** SplitCommandLine(const wchar_t* command_line, int* count) {
  using Split = wchar_t** (WINAPI*)(const wchar_t*, int*);
  const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell == nullptr) return nullptr;
  const auto split = reinterpret_cast<Split>(
      reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
  return split != nullptr ? split(command_line, count) : nullptr;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

std::optional<std::wstring> ArgumentLostInCodePage(const std::vector<std::string>& args) {
  // Every argument came whole when the whole command line did.
  const std::wstring command_line = GetCommandLineW();
  const std::string ansi_command_line = GetCommandLineA();
  if (platform::PathOfName(ansi_command_line).native() == command_line) return std::nullopt;

  int count = 0;
  const std::unique_ptr<wchar_t*, void (*)(wchar_t**)> arguments(
      SplitCommandLine(command_line.c_str(), &count), FreeArguments);
  std::wstring argument_named = L"an argument";
  std::wstring given;
  bool argument_lost = false;
  for (int index = 1; arguments && index < count; ++index) {
    const std::wstring argument = arguments.get()[index];
    if (platform::PathOfName(platform::NameOfPath(argument)).native() == argument) continue;
    argument_lost = true;
    argument_named = L"argument " + std::to_wstring(index) + L", " + Quoted(argument) + L",";
    // Both ways of splitting the command line agree but for odd quoting.
    if (static_cast<std::size_t>(count) == args.size() + 1) {
      given = L": Windows passes it as " + Quoted(platform::PathOfName(args[index - 1]).native()) +
              L", another name";
    }
    break;
  }
  // Only the program's own name, which is no argument, lost letters: its
  // folder may be named in any script.
  if (arguments && !argument_lost) return std::nullopt;
  // velmarro-convert: argument 1, "Дмитрий GL2019.TXT", has letters that
  // this system's code page (1252) cannot hold: Windows passes it as
  // "??????? GL2019.TXT", another name. Rename it, or use Windows 10 version
  // 1903 or later, where every name works
  return L"velmarro-convert: " + argument_named + L" has letters that this system's code page (" +
         std::to_wstring(GetACP()) + L") cannot hold" + given +
         L". Rename it, or use Windows 10 version 1903 or later, where every name works\n";
}

MessageBuffer::MessageBuffer() {
  DWORD mode = 0;
  console_ = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

MessageBuffer::~MessageBuffer() { WriteLines(true); }

void MessageBuffer::WriteText(const std::wstring& text) {
  DWORD mode = 0;
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (GetConsoleMode(error, &mode)) {
    DWORD written = 0;
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = platform::NameOfPath(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

MessageBuffer::int_type MessageBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_.push_back(traits_type::to_char_type(c));
  return c;
}

std::streamsize MessageBuffer::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<std::size_t>(count));
  return count;
}

int MessageBuffer::sync() {
  WriteLines(false);
  return 0;
}

// A character's bytes are never split: what goes out ends with a line.
void MessageBuffer::WriteLines(bool all) {
  const std::size_t end = all ? pending_.size() : pending_.rfind('\n') + 1;
  if (end == 0 || end > pending_.size()) return;
  const std::string lines = pending_.substr(0, end);
  pending_.erase(0, end);
  if (console_) {
    WriteText(platform::PathOfName(lines).native());
  } else {
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace velmarro
