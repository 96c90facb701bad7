#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/game_log_reader.h"
#include "core/schedule_writer.h"

namespace velmarro {

// Numbers the records of one run: a signed 16-bit count that wraps from
// 32767 to -32768 without notice.
using GameCounter = std::int16_t;

// What one conversion did.
struct ConversionCounts {
  std::uint64_t games = 0;  // records read
  std::uint64_t rows = 0;   // rows handed to the writer
  std::uint64_t ties() const { return games - rows; }
};

// Reads every record to the end of the game log and writes one row for each
// game that is not a tie. Opens and closes nothing.
ConversionCounts ConvertGames(GameLogReader& reader, ScheduleWriter& writer);

// True when the two score fields (10 and 11) are the same text.
bool IsTiedGame(const GameLogRecord& record);

// The date field's yyyymmdd rearranged as mm/dd/yyyy, cut by position.
std::string ScheduleDateText(std::string_view date_field);

}  // namespace velmarro
