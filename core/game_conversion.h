#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_log_reader.h"
#include "core/schedule_writer.h"

namespace velmarro {

// The number of the game after the one numbered `counter`.
GameCounter NextGameCounter(GameCounter counter);

// A line read whose first field is not a game's date (a blank line, a
// header row, a date a spreadsheet rewrote). It is converted as any line
// is, and named to the user.
struct LineNotAGame {
  std::uint64_t number = 0;  // counted from 1 where reading began
  std::string first_field;   // as ShownSafely shows it
  bool written = false;      // a row was written for it all the same
};

// How many of them a conversion keeps to name.
inline constexpr std::size_t kLinesNotAGameNamed = 5;

// What one conversion did.
struct ConversionCounts {
  std::uint64_t lines = 0;            // records read
  std::uint64_t rows = 0;             // rows handed to the writer
  std::uint64_t ties = 0;             // games left out as ties
  std::uint64_t outside_seasons = 0;  // games passed over for their year
  std::uint64_t not_games = 0;        // lines whose first field is no date
  std::vector<LineNotAGame> first_not_games;  // the first kLinesNotAGameNamed
  std::uint64_t games() const { return lines - not_games; }
};

// The seasons a conversion keeps: the years first to last, both included.
struct SeasonRange {
  int first = 0;
  int last = 0;
};

// Reads every record to the end of the game log and writes one row for each
// game that is not a tie. With `seasons`, only the games of those years are
// numbered and converted; the others are read and passed over. Opens and
// closes nothing.
ConversionCounts ConvertGames(GameLogReader& reader, ScheduleWriter& writer,
                              std::optional<SeasonRange> seasons = std::nullopt);

// True when the two score fields (10 and 11) are the same text.
bool IsTiedGame(const GameLogRecord& record);

// The year that `text` writes as exactly four digits; none for other text.
std::optional<int> FourDigitYear(std::string_view text);

// True when the date field begins with four digits, read where the date's
// text begins, that make a year of `seasons`.
bool IsInSeasons(std::string_view date_field, SeasonRange seasons);

// The date field's yyyymmdd rearranged as mm/dd/yyyy, cut by position.
std::string ScheduleDateText(std::string_view date_field);

}  // namespace velmarro
