// Names that differ only in case, on POSIX systems: how the file systems
// that ignore case compare them, and whether two such names in one folder
// are one file there.

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <cwctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"
#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

// The code point UTF-8 `text` begins with at `*at`, moving past it; a byte
// that begins no valid sequence stands for itself, above every code point.
char32_t NextCodePoint(const std::string& text, std::size_t* at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                                  : lead >= 0xE0 && lead < 0xF0   ? 3
                                  : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                  : 0;
  char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                : lead & 0x07;
  bool valid = length > 0 && *at + length <= text.size();
  for (int i = 1; valid && i < length; ++i) {
    valid = (byte(*at + i) & 0xC0) == 0x80;
    point = (point << 6) | (byte(*at + i) & 0x3F);
  }
  // Overlong forms and surrogates are no code points either.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = valid && point >= kLeast[length] && point <= 0x10FFFF &&
          (point < 0xD800 || point > 0xDFFF);
  if (!valid) return 0x110000 + byte((*at)++);
  *at += length;
  return point;
}

locale_t UnicodeLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

// Whether the listing of the folder `folder` holds `name`, spelled as it is.
bool Listed(const std::string& folder, const std::string& name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return false;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (name == entry->d_name) return true;
  }
  return false;
}

// The spelling under which the listing of `folder` holds `name`: `name`
// itself, else the first one listed that differs from it only in case;
// none when there is neither.
std::optional<std::string> ListedSpelling(const std::string& folder, const std::string& name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return std::nullopt;
  const std::string key = CaseKey(name);
  std::optional<std::string> other_case;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (name == entry->d_name) return name;
    if (!other_case && CaseKey(entry->d_name) == key) other_case = entry->d_name;
  }
  return other_case;
}

}  // namespace

std::string CaseKey(const std::string& name) {
  std::u32string folded;
  const locale_t locale = UnicodeLocale();
  for (std::size_t at = 0; at < name.size();) {
    const char32_t point = NextCodePoint(name, &at);
    if (point > 0x10FFFF) {
      folded += point;
    } else if (locale != nullptr) {
      folded += static_cast<char32_t>(::towupper_l(static_cast<wint_t>(point), locale));
    } else {
      folded += point >= U'a' && point <= U'z' ? point - U'a' + U'A' : point;
    }
  }
  return std::string(reinterpret_cast<const char*>(folded.data()),
                     folded.size() * sizeof(char32_t));
}

bool OneFileUnderBothNames(const std::string& first, const std::string& second) {
  struct stat first_info{};
  struct stat second_info{};
  // A folder that tells case apart finds nothing under a spelling that is
  // not there.
  if (::stat(first.c_str(), &first_info) != 0 || ::stat(second.c_str(), &second_info) != 0) {
    return false;
  }
  if (first_info.st_dev == second_info.st_dev && first_info.st_ino == second_info.st_ino) {
    return true;
  }
  // Two numbers: two files in a folder that tells case apart, or one file
  // that a FUSE file system (exfat-fuse) numbers anew for each spelling.
  // The folder's listing holds each file once, under its own spelling.
  const std::filesystem::path first_path = PathOfName(first);
  const std::filesystem::path second_path = PathOfName(second);
  if (first_path.filename() != second_path.filename() &&
      Listed(FolderOf(first), NameOfPath(first_path.filename())) &&
      Listed(FolderOf(second), NameOfPath(second_path.filename()))) {
    return false;
  }
  // One name here; one file where the folders are one folder, which such a
  // file system also numbers anew for each spelling of its path.
  const std::filesystem::path first_folder = first_path.parent_path();
  const std::filesystem::path second_folder = second_path.parent_path();
  if (first_folder == second_folder) return true;
  return !first_folder.empty() && !second_folder.empty() &&
         OneFileUnderBothNames(NameOfPath(first_folder), NameOfPath(second_folder));
}

std::string SpellingInFolder(const std::string& path) {
  const std::filesystem::path whole = PathOfName(path);
  const std::optional<std::string> listed =
      ListedSpelling(FolderOf(path), NameOfPath(whole.filename()));
  return listed ? NameOfPath(whole.parent_path() / PathOfName(*listed)) : path;
}

}  // namespace velmarro::platform
