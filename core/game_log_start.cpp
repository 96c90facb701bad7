#include "core/game_log_start.h"

#include <algorithm>
#include <cctype>

#include "core/platform/file_layer.h"

namespace velmarro {
namespace {

// A date that does not end within this many bytes, blanks before it
// included, is none; reading ahead for it stops there. A file is told by
// its first kBytesDescribed bytes, of which line 1 shows kBytesShown.
constexpr std::size_t kMostBytesLookedAt = 256;
constexpr std::size_t kBytesDescribed = 64;
constexpr std::size_t kBytesShown = 32;

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The bytes that end an unquoted field: comma, CR, LF and the end-of-data
// mark.
bool EndsUnquotedField(std::uint8_t byte) {
  return byte == ',' || byte == '\r' || byte == '\n' || byte == 0x1A;
}

std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool BeginsWith(std::span<const std::uint8_t> bytes, std::string_view start) {
  return Text(bytes).starts_with(start);
}

// A name as one word of a command to type: quoted where a shell would read
// anything in it as other than the name.
std::string CommandWord(const std::string& name) {
#ifdef _WIN32
  constexpr std::string_view kPlain = "\\:";
#else
  constexpr std::string_view kPlain = "";
#endif
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("._-/+,=@%").find(c) != std::string_view::npos ||
           kPlain.find(c) != std::string_view::npos;
  });
  if (plain) return name;
#ifdef _WIN32
  return '"' + name + '"';
#else
  std::string word = "'";
  for (char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
#endif
}

// An archive is unpacked into velmarro-convert through a pipe; a stream has
// no name to give the unpacking program.
std::string Unpack(std::string_view what, std::string_view unpack, const std::string& game_log,
                   const std::string& schedule) {
  std::string words = "it is " + std::string(what) + ", not a game log; unpack it first";
  if (platform::NamesStream(game_log)) return words;
  return words + ": " + std::string(unpack) + " " + CommandWord(game_log) +
         " | velmarro-convert - " + CommandWord(schedule);
}

// The byte order of text that is UTF-16: by its byte-order mark, or by
// letters of one byte, each with a NUL beside it, at its start.
std::optional<std::string_view> Utf16ByteOrder(std::span<const std::uint8_t> bytes) {
  if (BeginsWith(bytes, "\xFF\xFE")) return "little-endian";
  if (BeginsWith(bytes, "\xFE\xFF")) return "big-endian";
  const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 8);
  if (pairs < 2) return std::nullopt;
  bool little = true;
  bool big = true;
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    const std::uint8_t first = bytes[2 * pair];
    const std::uint8_t second = bytes[2 * pair + 1];
    little = little && first != 0 && second == 0;
    big = big && first == 0 && second != 0;
  }
  if (little) return "little-endian";
  if (big) return "big-endian";
  return std::nullopt;
}

bool IsWebPage(std::span<const std::uint8_t> bytes) {
  std::string start;
  for (std::uint8_t byte : bytes) {
    if (start.empty() && std::string_view(" \t\r\n").find(static_cast<char>(byte)) !=
                             std::string_view::npos) {
      continue;
    }
    start += static_cast<char>(std::tolower(byte));
  }
  return start.starts_with("<!doctype html") || start.starts_with("<html");
}

}  // namespace

std::optional<bool> BeginsWithGame(std::span<const std::uint8_t> bytes, bool whole) {
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] == ' ') ++at;
  const bool quoted = at < bytes.size() && bytes[at] == '"';
  if (quoted) ++at;
  // The first field's text, as long as it may still be a date.
  std::string text;
  for (; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (quoted ? byte == '"' : EndsUnquotedField(byte)) return IsGameDate(text);
    if (!quoted && byte == '\t') continue;  // dropped from an unquoted field
    if (text.size() == kDateDigits + 2 || (!IsDigit(byte) && byte != '"')) return false;
    text += static_cast<char>(byte);
  }
  // The field runs on past the bytes at hand.
  if (!whole) return std::nullopt;
  return IsGameDate(text);
}

std::string WhyNotAGameLog(std::span<const std::uint8_t> bytes, bool whole,
                           const std::string& game_log, const std::string& schedule) {
  if (bytes.empty()) return "it is empty";
  if (BeginsWith(bytes, "PK\x03\x04") || BeginsWith(bytes, "PK\x05\x06") ||
      BeginsWith(bytes, "PK\x07\x08")) {
    return Unpack("a zip archive", "unzip -p", game_log, schedule);
  }
  if (BeginsWith(bytes, "\x1F\x8B")) {
    return Unpack("compressed with gzip", "gzip -dc", game_log, schedule);
  }
  if (std::optional<std::string_view> order = Utf16ByteOrder(bytes)) {
    return "it is UTF-16 text (" + std::string(*order) +
           "), not a game log: save it as plain text again (CSV)";
  }
  if (IsWebPage(bytes)) return "it is a web page, not a game log: the download may have failed";
  return "line 1 is not a game: it begins with " + ShownSafely(Text(bytes), kBytesShown, !whole);
}

std::optional<std::string> CheckFirstLine(GameLogReader& reader, const std::string& game_log,
                                          const std::string& schedule) {
  // What is at hand first; more only while the first field may still be a
  // date, so that a game log is read with the calls it always was.
  std::size_t wanted = 0;
  for (;;) {
    const std::span<const std::uint8_t> bytes = reader.LookAhead(wanted);
    const bool whole = bytes.size() < wanted || bytes.size() >= kMostBytesLookedAt;
    const std::optional<bool> game =
        BeginsWithGame(bytes.first(std::min(bytes.size(), kMostBytesLookedAt)), whole);
    if (game == true) return std::nullopt;
    if (game == false) break;
    wanted = bytes.size() + 1;
  }
  const std::span<const std::uint8_t> bytes = reader.LookAhead(kBytesDescribed);
  return WhyNotAGameLog(bytes.first(std::min(bytes.size(), kBytesDescribed)),
                        bytes.size() < kBytesDescribed, game_log, schedule);
}

std::string ShownSafely(std::string_view text, std::size_t most, bool more) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown = "\"";
  for (char c : text.substr(0, most)) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  shown += '"';
  if (more || text.size() > most) shown += "...";
  return shown;
}

}  // namespace velmarro
