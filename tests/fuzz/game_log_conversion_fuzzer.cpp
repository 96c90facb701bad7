// Arbitrary bytes as a game log, converted to a schedule. Checks that the
// schedule is exactly one line per game that is not a tie, in the line
// format: the counter, the date text, a number item of at most 15 digits
// whose value is the game-number field's, the two team texts as read, 2 and 0,
// commas between and CR LF at the end; that a game log without quotes or
// end-of-data marks gives one game per line, whatever ends its lines, a
// byte-order mark that opens it not counting; that the desktop program's way
// (small blocks, each piece written at once) and velmarro-convert's (large
// blocks, buffered writes) write the same bytes; and that a byte-order mark
// put before a game log that has none changes nothing in its schedule. The
// game log must be left unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_reader.h"
#include "core/number_rules.h"
#include "core/schedule_writer.h"
#include "tests/fuzz/number_item.h"

namespace {

using namespace velmarro;

std::string Folder() {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/velmarro-fuzz-" + std::to_string(::getpid()) + "-";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Broken(const char* what, std::uint64_t game) {
  std::fprintf(stderr, "schedule broken at game %llu: %s\n",
               static_cast<unsigned long long>(game), what);
  std::abort();
}

// Reads `expected` at `*at` in the schedule, or stops the fuzzer.
void Expect(std::string_view schedule, std::size_t* at, std::string_view expected,
            const char* what, std::uint64_t game) {
  if (schedule.substr(*at, expected.size()) != expected) Broken(what, game);
  *at += expected.size();
}

void CheckNumberItem(std::string_view item, const std::string& field, std::uint64_t game) {
  if (!fuzz::IsNumberItem(item, 15)) Broken("number item out of its grammar", game);
  if (!fuzz::ItemStandsForValue(item, NumericValueOfText(field))) {
    Broken("number item does not stand for the field's value", game);
  }
}

// Sends the game log through a second reader and walks the schedule line by
// line along its records.
void CheckSchedule(const std::string& game_log, std::string_view schedule,
                   const ConversionCounts& counts) {
  ErrorState errors;
  GameLogReader reader(errors);
  if (reader.Open(game_log) != 0) Broken("game log cannot be read again", 0);
  std::size_t at = 0;
  std::uint64_t games = 0;
  std::uint64_t rows = 0;
  GameCounter counter = 0;
  while (!reader.AtEnd()) {
    const GameLogRecord record = reader.ReadRecord();
    ++games;
    counter = NextGameCounter(counter);
    if (IsTiedGame(record)) continue;
    ++rows;
    Expect(schedule, &at, std::to_string(counter) + ",\"" + ScheduleDateText(record[0]) + "\",",
           "counter or date", games);
    const std::size_t comma = schedule.find(',', at);
    if (comma == std::string_view::npos) Broken("line cut after the date", games);
    CheckNumberItem(schedule.substr(at, comma - at), record[1], games);
    at = comma;
    Expect(schedule, &at, ",\"" + record[3] + "\",\"" + record[6] + "\",2,0\r\n",
           "teams, constants or line end", games);
  }
  if (at != schedule.size()) Broken("bytes after the last line", games);
  if (games != counts.lines || rows != counts.rows) Broken("counts differ", games);
}

// The lines of a text: each CR, CR LF or LF ends one, and bytes after the
// last line end make one more.
std::uint64_t LinesOf(std::string_view bytes) {
  std::uint64_t lines = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    if (bytes[at] == '\r' || bytes[at] == '\n') ++lines;
  }
  const char last = bytes.empty() ? '\n' : bytes.back();
  return lines + (last == '\r' || last == '\n' ? 0 : 1);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
}

void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) std::abort();
}

struct IoWay {
  std::uint32_t block_size;
  std::size_t buffer_size;
};

ConversionCounts ConvertFile(const std::string& game_log, const std::string& schedule, IoWay way) {
  ErrorState errors;
  GameLogReader reader(errors, way.block_size);
  ScheduleWriter writer(errors, way.buffer_size);
  if (reader.Open(game_log) != 0) std::abort();
  if (writer.Open(schedule) != 0) std::abort();
  const ConversionCounts counts = ConvertGames(reader, writer);
  writer.Close();
  reader.Close();
  if (errors.FailureOf(RunFile::kSchedule) || errors.FailureOf(RunFile::kGameLog)) {
    Broken("a failure recorded", counts.lines);
  }
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = Folder();
  static const std::string game_log = folder + "game-log.txt";
  static const std::string schedule = folder + "schedule.csv";
  static const std::string marked_game_log = folder + "marked-game-log.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteAll(game_log, bytes);

  const ConversionCounts counts = ConvertFile(game_log, schedule, {3, 0});
  const std::string written = ReadAll(schedule);
  const ConversionCounts batch_counts = ConvertFile(game_log, schedule, {65536, 64 * 1024});
  if (ReadAll(schedule) != written || batch_counts.lines != counts.lines) {
    Broken("small and large blocks give different schedules", counts.lines);
  }
  if (bytes.find_first_of(std::string_view("\"\x1A", 2)) == std::string::npos &&
      counts.lines != LinesOf(WithoutByteOrderMark(bytes))) {
    Broken("games out of step with lines", counts.lines);
  }
  if (!bytes.starts_with(kByteOrderMark)) {
    // Blocks of 2 bytes: the mark is fetched in two pieces.
    WriteAll(marked_game_log, std::string(kByteOrderMark) + bytes);
    const ConversionCounts marked_counts = ConvertFile(marked_game_log, schedule, {2, 0});
    if (ReadAll(schedule) != written || marked_counts.lines != counts.lines) {
      Broken("a byte-order mark changes the schedule", counts.lines);
    }
  }

  CheckSchedule(game_log, written, counts);
  if (ReadAll(game_log) != bytes) Broken("game log changed", counts.lines);
  return 0;
}
