#include "core/platform/file_names.h"

#ifdef _WIN32
#include <windows.h>

#include <string_view>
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

namespace {

std::wstring UpperCaseAscii(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper;
}

// A port's number: 1 to 9, or the superscripts 1, 2 and 3, which the
// western code page counts as digits.
bool IsPortNumber(wchar_t c) {
  return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

bool IsDevice(const std::wstring& upper) {
  if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL") return true;
  // The console's own two ends: reading CONIN$ waits for the keyboard.
  if (upper == L"CONIN$" || upper == L"CONOUT$") return true;
  return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
         IsPortNumber(upper[3]);
}

}  // namespace

std::optional<DeviceName> DeviceOfName(const std::string& name) {
  const std::wstring wide = PathOfName(name).native();
  // A path that begins with \\?\ reaches the file system as it is written.
  if (wide.starts_with(L"\\\\?\\")) return std::nullopt;
  std::wstring_view component = wide;
  while (component.ends_with(L':')) component.remove_suffix(1);
  // The last component begins after a separator, or after a drive's or a
  // stream's colon unless the extension follows it ("NUL:.txt").
  for (std::size_t i = component.size(); i-- > 0;) {
    const wchar_t c = component[i];
    if (c == L'\\' || c == L'/' || (c == L':' && component[i + 1] != L'.')) {
      component.remove_prefix(i + 1);
      break;
    }
  }
  std::wstring_view base = component.substr(0, component.find(L'.'));
  if (base.ends_with(L':')) base.remove_suffix(1);
  while (base.ends_with(L' ')) base.remove_suffix(1);
  const std::wstring device = UpperCaseAscii(base);
  if (!IsDevice(device)) return std::nullopt;
  const std::wstring_view rest = component.substr(base.size());
  return DeviceName{NameOfPath(device), rest.find_first_not_of(L" .:") == rest.npos};
}

#else

// A path holds a name's bytes as they are.
std::filesystem::path PathOfName(const std::string& name) { return std::filesystem::path(name); }

std::string NameOfPath(const std::filesystem::path& path) { return path.native(); }

std::optional<DeviceName> DeviceOfName(const std::string&) { return std::nullopt; }

#endif

}  // namespace velmarro::platform
