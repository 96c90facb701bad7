#pragma once

// What a game log's first bytes tell before anything is converted: whether
// its first line is a game, and what the file is when it is not.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game_log_reader.h"

namespace velmarro {

// True for a game's date field: eight digits, yyyymmdd, or those digits in
// the quotes a field that begins with a TAB keeps. Every line of every game
// log and schedule file Retrosheet ships begins with one.
bool IsGameDate(std::string_view field);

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
