#pragma once

// What a game log's first bytes tell before anything is converted: whether
// its first line is a game, and what the file is when it is not.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game_log_reader.h"

namespace velmarro {

inline constexpr std::size_t kDateDigits = 8;

// True for a game's date field: eight digits, yyyymmdd, or those digits in
// the quotes a field that begins with a TAB keeps. Every line of every game
// log and schedule file Retrosheet ships begins with one. Asked of every
// line, so kept where the conversion loop can inline it.
inline bool IsGameDate(std::string_view field) {
  if (field.size() == kDateDigits + 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, kDateDigits);
  }
  if (field.size() != kDateDigits) return false;
  // All eight bytes at once: each is 0x30 to 0x39 when its high half is 3,
  // and still is once 6 is added to it.
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, field.data(), kDateDigits);
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
  constexpr std::uint64_t kThrees = 0x3030303030303030;
  return (bytes & kHighHalves) == kThrees &&
         ((bytes + 0x0606060606060606) & kHighHalves) == kThrees;
}

// Whether `bytes`, the input from where reading starts (a UTF-8 byte-order
// mark already passed over), begin with a game: a first field, by the
// reader's field rules, that is a game's date. None when the bytes end
// before that can be told and more may follow (`whole` false).
std::optional<bool> BeginsWithGame(std::span<const std::uint8_t> bytes, bool whole);

// Why a file whose first line is not a game is not converted, in words that
// say what it is where its first `bytes` tell: empty, a zip or gzip archive
// (with a command that unpacks it into velmarro-convert, for a game log with
// a name), UTF-16 text, a web page; otherwise what line 1 begins with.
// `whole` says that `bytes` are all the input.
std::string WhyNotAGameLog(std::span<const std::uint8_t> bytes, bool whole,
                           const std::string& game_log, const std::string& schedule);

// Looks at the reader's first unread bytes, reading ahead only as far as it
// must and consuming nothing: none when the first line is a game, otherwise
// why the file is not converted (WhyNotAGameLog). A failed read is recorded
// in the reader's ErrorState, which the caller looks at first.
std::optional<std::string> CheckFirstLine(GameLogReader& reader, const std::string& game_log,
                                          const std::string& schedule);

// `text` between double quotes, as it may be shown in any terminal or
// notice: quotes, backslashes, control and non-ASCII bytes written as
// escapes, and cut after `most` bytes with "..." (also when `more` says
// that further bytes follow).
std::string ShownSafely(std::string_view text, std::size_t most, bool more = false);

}  // namespace velmarro
