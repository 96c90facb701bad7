#include "core/platform/file_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace velmarro::platform {

#ifdef _WIN32

// Both directions convert as the ANSI calls themselves do: by the process's
// ANSI code page, with no flags that would refuse or alter what they take.
std::filesystem::path PathOfName(const std::string& name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
  return std::filesystem::path(std::move(wide));
}

std::string NameOfPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  // Best-fit mapping would give "ł" as "l": another name, maybe another file.
  // UTF-8 has a place for every character and allows no flags.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), size, name.data(), length, nullptr, nullptr);
  return name;
}

#else

// A path holds a name's bytes as they are.
std::filesystem::path PathOfName(const std::string& name) { return std::filesystem::path(name); }

std::string NameOfPath(const std::filesystem::path& path) { return path.native(); }

#endif

}  // namespace velmarro::platform
