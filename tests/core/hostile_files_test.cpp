// Large and hostile files: huge fields, files of nothing but one delimiter,
// an end-of-data mark at the very start, a game log that another process cuts
// or extends while it is read, and schedules whose device or size limit
// refuses the writes. Whatever happens, the game log is left as it was.

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_reader.h"
#include "core/schedule_writer.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

struct Conversion {
  ConversionCounts counts;
  std::optional<int> game_log_failure;
  std::optional<int> schedule_failure;
  int last_code = 0;
};

// Game `index` of a test season, every one with its own visitor and not a tie.
std::string GameLine(int index) {
  return JoinLine(RetrosheetFields(
      Game{"20190401", "0", "V" + std::to_string(index), "HOM", "3", "5"}));
}

std::string Season(int first, int games) {
  std::string bytes;
  for (int index = first; index < first + games; ++index) bytes += GameLine(index);
  return bytes;
}

std::string Row(int counter, int index) {
  return std::to_string(counter) + ",\"04/01/2019\",0,\"V" + std::to_string(index) +
         "\",\"HOM\",2,0\r\n";
}

// The two ways through the same reader and writer: the desktop program's
// 128-byte blocks and piece-by-piece writes, and velmarro-convert's large
// blocks and buffered writes. Both must meet hostile files the same way.
struct IoWay {
  const char* name;
  std::uint32_t block_size;
  std::size_t buffer_size;
};

class HostileFiles : public ::testing::TestWithParam<IoWay> {
 protected:
  std::string GameLogPath() const { return dir_.Path("GL.TXT"); }
  std::string SchedulePath() const { return dir_.Path("schedule.csv"); }

  // Converts `game_log` into `schedule`, and checks that the game log is
  // byte for byte what it was.
  Conversion Convert(const std::string& game_log, const std::string& schedule) {
    WriteFile(GameLogPath(), game_log);
    Conversion result = ConvertGameLogFile(schedule);
    EXPECT_TRUE(ReadFile(GameLogPath()) == game_log) << "the game log changed";
    return result;
  }

  Conversion ConvertGameLogFile(const std::string& schedule) {
    ErrorState errors;
    GameLogReader reader(errors, GetParam().block_size);
    ScheduleWriter writer(errors, GetParam().buffer_size);
    EXPECT_EQ(reader.Open(GameLogPath()), 0);
    writer.Open(schedule);
    Conversion result;
    result.counts = ConvertGames(reader, writer);
    writer.Close();
    reader.Close();
    result.game_log_failure = errors.FailureOf(RunFile::kGameLog);
    result.schedule_failure = errors.FailureOf(RunFile::kSchedule);
    result.last_code = errors.LastCode();
    return result;
  }

  TempDir dir_;
};

TEST_P(HostileFiles, TenMegabyteFieldsAreReadWhole) {
  const std::string huge(10 << 20, 'A');
  std::vector<std::string> fields = RetrosheetFields(Game{"20190401", "0", huge, "HOM", "3", "5"});
  fields[3] = "\"" + huge + "\"";
  fields[20] = huge;  // an unquoted one among the fields the conversion skips
  const std::string game_log = JoinLine(fields) + GameLine(2);

  const Conversion result = Convert(game_log, SchedulePath());

  EXPECT_EQ(result.counts.lines, 2u);
  EXPECT_EQ(result.counts.rows, 2u);
  EXPECT_FALSE(result.game_log_failure);
  EXPECT_TRUE(ReadFile(SchedulePath()) ==
              "1,\"04/01/2019\",0,\"" + huge + "\",\"HOM\",2,0\r\n" + Row(2, 2));
}

TEST_P(HostileFiles, FilesOfOneRepeatedByteEndWithoutARow) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t games;
  };
  const std::vector<Case> cases = {
      // One line of a million empty fields: one all-empty record, the rest dropped.
      {"commas", std::string(1 << 20, ','), 1},
      // Pairs of quotes are empty quoted fields, each beginning the next.
      {"even quotes", std::string(1 << 20, '"'), 1},
      {"odd quotes", std::string((1 << 20) + 1, '"'), 1},
      // Each CR ends an empty line; the count wraps past 32767 on the way.
      {"carriage returns", std::string(70000, '\r'), 70000},
      // Each LF ends an empty line too.
      {"line feeds", std::string(70000, '\n'), 70000},
      {"blanks", std::string(1 << 20, ' '), 1},
      {"NUL bytes", std::string(1 << 20, '\0'), 1},
      // The end-of-data mark at offset 0 hides everything after it.
      {"mark first", "\x1A" + Season(1, 3), 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Conversion result = Convert(test.bytes, SchedulePath());
    EXPECT_EQ(result.counts.lines, test.games);
    EXPECT_EQ(result.counts.rows, 0u);
    EXPECT_FALSE(result.game_log_failure);
    EXPECT_FALSE(result.schedule_failure);
    EXPECT_EQ(ReadFile(SchedulePath()), "");
  }
}

#ifndef _WIN32
// Changing a held file from another process, a full device and a file-size
// limit exist on POSIX systems only; on Windows nobody else can open the
// held game log at all.

// Runs `change` in a child process and waits for it.
template <typename Change>
void InAnotherProcess(Change change) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(change() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_P(HostileFiles, GameLogCutShortWhileReadEndsInsideTheCutLine) {
  const std::string game_log = Season(1, 400);
  WriteFile(GameLogPath(), game_log);
  const std::size_t line = GameLine(1).size();
  // Inside line 200, past its score fields.
  const std::size_t cut = 199 * line + line / 2;

  ErrorState errors;
  GameLogReader reader(errors, GetParam().block_size);
  ScheduleWriter writer(errors, GetParam().buffer_size);
  ASSERT_EQ(reader.Open(GameLogPath()), 0);
  writer.Open(SchedulePath());
  for (int game = 1; game <= 100; ++game) reader.ReadRecord();
  InAnotherProcess([&] { return ::truncate(GameLogPath().c_str(), cut) == 0; });
  const ConversionCounts counts = ConvertGames(reader, writer);
  writer.Close();
  reader.Close();

  EXPECT_EQ(counts.lines, 100u);
  EXPECT_EQ(counts.rows, 100u);
  EXPECT_EQ(errors.LastCode(), 62);
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog));
  const std::string schedule = ReadFile(SchedulePath());
  EXPECT_EQ(schedule.substr(0, Row(1, 101).size()), Row(1, 101));
  EXPECT_EQ(schedule.substr(schedule.size() - Row(100, 200).size()), Row(100, 200));
  EXPECT_TRUE(ReadFile(GameLogPath()) == game_log.substr(0, cut)) << "the game log changed";
}

TEST_P(HostileFiles, GameLogGrowingWhileReadIsReadToItsNewEnd) {
  const std::string game_log = Season(1, 300);
  const std::string added = Season(301, 50);
  WriteFile(GameLogPath(), game_log);

  ErrorState errors;
  GameLogReader reader(errors, GetParam().block_size);
  ScheduleWriter writer(errors, GetParam().buffer_size);
  ASSERT_EQ(reader.Open(GameLogPath()), 0);
  writer.Open(SchedulePath());
  for (int game = 1; game <= 100; ++game) reader.ReadRecord();
  InAnotherProcess([&] {
    FILE* file = std::fopen(GameLogPath().c_str(), "ab");
    return file != nullptr && std::fwrite(added.data(), 1, added.size(), file) == added.size() &&
           std::fclose(file) == 0;
  });
  const ConversionCounts counts = ConvertGames(reader, writer);
  writer.Close();
  reader.Close();

  EXPECT_EQ(counts.lines, 250u);
  EXPECT_EQ(counts.rows, 250u);
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog));
  const std::string schedule = ReadFile(SchedulePath());
  EXPECT_EQ(schedule.substr(schedule.size() - Row(250, 350).size()), Row(250, 350));
  EXPECT_TRUE(ReadFile(GameLogPath()) == game_log + added) << "the game log changed";
}

TEST_P(HostileFiles, ScheduleInAMissingFolderIsReportedAndNothingIsCreated) {
  const std::string schedule = dir_.Path("no-such-folder/schedule.csv");
  const Conversion result = Convert(Season(1, 3), schedule);

  EXPECT_EQ(result.schedule_failure, 76);
  EXPECT_FALSE(result.game_log_failure);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("no-such-folder")));
}

TEST_P(HostileFiles, ScheduleOnAFullDeviceRecordsADiskFullAs61) {
  const Conversion result = Convert(Season(1, 20), "/dev/full");

  EXPECT_EQ(result.counts.lines, 20u);
  EXPECT_EQ(result.counts.rows, 20u);
  EXPECT_EQ(result.schedule_failure, 61);
  EXPECT_EQ(result.last_code, 61);
  EXPECT_FALSE(result.game_log_failure);
}

// With the file-size limit the disk "fills" at a byte of the schedule: every
// piece before it stands whole, the piece it falls in stands up to the
// limit, nothing after it is written, and the full disk is recorded.
TEST_P(HostileFiles, ScheduleFillingTheDiskMidRowIsCutAtTheLimitWith61) {
  const std::string game_log = Season(1, 5);
  const Conversion full = Convert(game_log, SchedulePath());
  ASSERT_FALSE(full.schedule_failure);
  const std::string schedule = ReadFile(SchedulePath());
  const std::size_t row = Row(1, 1).size();

  struct Case {
    const char* name;
    std::size_t limit;
  };
  const std::vector<Case> cases = {
      {"nothing fits", 0},
      {"after the second row's opening quote", row + 3},
      {"inside the second row's date", row + 5},
      {"between the third row's CR and LF", 3 * row - 1},
      {"after the fourth row", 4 * row},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    InAnotherProcess([&] {
      struct rlimit limit{};
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      limit.rlim_cur = test.limit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      // Not ignoring SIGXFSZ here: the file layer must keep it from ending
      // the process.
      const Conversion cut = ConvertGameLogFile(SchedulePath());
      return cut.counts.rows == 5 && cut.schedule_failure == 61 && cut.last_code == 61 &&
             !cut.game_log_failure;
    });
    EXPECT_EQ(ReadFile(SchedulePath()), schedule.substr(0, test.limit));
    EXPECT_TRUE(ReadFile(GameLogPath()) == game_log) << "the game log changed";
  }
}
#endif  // _WIN32

INSTANTIATE_TEST_SUITE_P(IoWays, HostileFiles,
                         ::testing::Values(IoWay{"Desktop", kReadBlockSize, 0},
                                           IoWay{"Batch", 64 * 1024, 64 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarro
