// An experiment, not the shipped converter: the same conversion with each
// schedule line formed whole and handed to the file in one write instead of
// one write per piece. It measures what the piece-by-piece writing costs.
//   velmarro-convert-line-writes GAMELOG SCHEDULE

#include <charconv>
#include <cstdio>
#include <string>

#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_reader.h"
#include "core/number_rules.h"
#include "core/platform/file_layer.h"

namespace {

void AppendText(std::string* line, const std::string& text) {
  *line += '"';
  *line += text;
  *line += '"';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmarro;
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmarro-convert-line-writes GAMELOG SCHEDULE\n");
    return 2;
  }
  ErrorState errors;
  GameLogReader reader(errors);
  platform::FileHandle schedule = platform::kNoFile;
  if (reader.Open(argv[1]) != 0 || !platform::OpenForWriting(argv[2], &schedule).ok ||
      !platform::SetEndOfFile(schedule).ok) {
    std::fprintf(stderr, "velmarro-convert-line-writes: cannot open the files\n");
    return 1;
  }
  // The fields the conversion uses: date, game number, teams and scores.
  FieldSelection used;
  for (std::size_t field : {0, 1, 3, 6, 9, 10}) used.set(field);
  GameLogRecord record;
  GameCounter counter = 0;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadRecord(record, used);
    counter = static_cast<GameCounter>(static_cast<std::uint16_t>(counter) + 1u);
    if (IsTiedGame(record)) continue;
    line.clear();
    char digits[8];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, counter).ptr);
    line += ',';
    AppendText(&line, ScheduleDateText(record[0]));
    line += ',';
    line += NumberText(NumericValueOfText(record[1]), 15);
    line += ',';
    AppendText(&line, record[3]);
    line += ',';
    AppendText(&line, record[6]);
    line += ",2,0\r\n";
    std::uint32_t count = 0;
    const auto size = static_cast<std::uint32_t>(line.size());
    if (!platform::Write(schedule, line.data(), size, &count).ok || count != size) {
      std::fprintf(stderr, "velmarro-convert-line-writes: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  reader.Close();
  const bool ended = platform::SetEndOfFile(schedule).ok;
  return platform::Close(schedule).ok && ended ? 0 : 1;
}
