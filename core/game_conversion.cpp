#include "core/game_conversion.h"

#include "core/game_log_start.h"
#include "core/number_rules.h"

namespace velmarro {
namespace {

// Fields used, numbered from 1 as in the game-log layout.
constexpr std::size_t kDateField = 1;
constexpr std::size_t kGameNumberField = 2;
constexpr std::size_t kVisitingTeamField = 4;
constexpr std::size_t kHomeTeamField = 7;
constexpr std::size_t kVisitingScoreField = 10;
constexpr std::size_t kHomeScoreField = 11;

const std::string& Field(const GameLogRecord& record, std::size_t number) {
  return record[number - 1];
}

// The other fields are only passed over.
FieldSelection UsedFields() {
  FieldSelection used;
  for (std::size_t number : {kDateField, kGameNumberField, kVisitingTeamField, kHomeTeamField,
                             kVisitingScoreField, kHomeScoreField}) {
    used.set(number - 1);
  }
  return used;
}

// The bytes at positions first..first+length-1 (counted from 1) that exist.
std::string_view Piece(std::string_view text, std::size_t first, std::size_t length) {
  if (first > text.size()) return {};
  return text.substr(first - 1, length);
}

// Where the date's text begins, counted from 1: a date that kept its opening
// quote is shifted by one position.
std::size_t DateStart(std::string_view date_field) {
  return !date_field.empty() && date_field.front() == '"' ? 2 : 1;
}

// Most are never looked at again: out of line, so the loop stays lean.
[[gnu::noinline]] void NoteLineNotAGame(ConversionCounts& counts, const std::string& date_field,
                                        bool written) {
  ++counts.not_games;
  if (counts.first_not_games.size() == kLinesNotAGameNamed) return;
  constexpr std::size_t kBytesShown = 32;
  counts.first_not_games.push_back(
      {counts.lines, date_field.empty() ? "" : ShownSafely(date_field, kBytesShown), written});
}

}  // namespace

GameCounter NextGameCounter(GameCounter counter) {
  return static_cast<GameCounter>(static_cast<std::uint16_t>(counter) + 1u);
}

bool IsTiedGame(const GameLogRecord& record) {
  return Field(record, kVisitingScoreField) == Field(record, kHomeScoreField);
}

std::optional<int> FourDigitYear(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    year = year * 10 + (digit - '0');
  }
  return year;
}

bool IsInSeasons(std::string_view date_field, SeasonRange seasons) {
  const std::optional<int> year = FourDigitYear(Piece(date_field, DateStart(date_field), 4));
  return year && seasons.first <= *year && *year <= seasons.last;
}

// At most 10 bytes: the text fits in the string itself and needs no memory
// of its own.
std::string ScheduleDateText(std::string_view date_field) {
  const std::size_t start = DateStart(date_field);
  std::string text;
  text.append(Piece(date_field, start + 4, 2));
  text.push_back('/');
  text.append(Piece(date_field, start + 6, 2));
  text.push_back('/');
  text.append(Piece(date_field, start, 4));
  return text;
}

ConversionCounts ConvertGames(GameLogReader& reader, ScheduleWriter& writer,
                              std::optional<SeasonRange> seasons) {
  ConversionCounts counts;
  GameCounter counter = 0;
  const FieldSelection used = UsedFields();
  GameLogRecord record;
  ScheduleRow row;
  while (!reader.AtEnd()) {
    reader.ReadRecord(record, used);
    ++counts.lines;
    // A line that is not a game is converted as any other, and noted.
    const bool game = IsGameDate(Field(record, kDateField));
    if (seasons && !IsInSeasons(Field(record, kDateField), *seasons)) {
      if (game) {
        ++counts.outside_seasons;
      } else {
        NoteLineNotAGame(counts, Field(record, kDateField), false);
      }
      continue;
    }
    // Tied games use up a number too.
    counter = NextGameCounter(counter);
    if (IsTiedGame(record)) {
      if (game) {
        ++counts.ties;
      } else {
        NoteLineNotAGame(counts, Field(record, kDateField), false);
      }
      continue;
    }
    if (!game) NoteLineNotAGame(counts, Field(record, kDateField), true);
    row.game_counter = counter;
    row.date = ScheduleDateText(Field(record, kDateField));
    row.game_number = NumericValueOfText(Field(record, kGameNumberField));
    // Swapped, not copied: a huge field is never held twice, and each side
    // keeps storage for the next game.
    row.visiting_team.swap(record[kVisitingTeamField - 1]);
    row.home_team.swap(record[kHomeTeamField - 1]);
    writer.WriteRow(row);
    ++counts.rows;
  }
  return counts;
}

}  // namespace velmarro
