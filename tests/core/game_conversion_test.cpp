#include "core/game_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

struct Converted {
  std::string schedule;
  ConversionCounts counts;
  int last_code = 0;
};

Converted Convert(const std::string& game_log, std::optional<SeasonRange> seasons = std::nullopt) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), game_log);
  ErrorState errors;
  GameLogReader reader(errors);
  ScheduleWriter writer(errors);
  EXPECT_EQ(reader.Open(dir.Path("GL.TXT")), 0);
  writer.Open(dir.Path("schedule.csv"));
  Converted result;
  result.counts = ConvertGames(reader, writer, seasons);
  reader.Close();
  writer.Close();
  result.schedule = ReadFile(dir.Path("schedule.csv"));
  result.last_code = errors.LastCode();
  return result;
}

std::string Season(const std::vector<Game>& games, std::string_view line_end = "\r\n") {
  std::string bytes;
  for (const Game& game : games) bytes += JoinLine(RetrosheetFields(game), line_end);
  return bytes;
}

TEST(ScheduleDateText, CutsThePiecesByPosition) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"20040405", "04/05/2004"}, {"\"20040405\"", "04/05/2004"}, {"2004", "//2004"},
      {"", "//"},                 {"200404", "04//2004"},         {"2004-04-05", "-0/4-/2004"},
      {"\"", "//"},               {"2004040512", "04/05/2004"},
  };
  for (const auto& [field, date] : cases) EXPECT_EQ(ScheduleDateText(field), date) << field;
}

TEST(IsTiedGame, ComparesTheScoreTextsByteForByte) {
  struct Case {
    const char* visitor;
    const char* home;
    bool tied;
  };
  for (const Case& c : {Case{"5", "5", true}, Case{"3", "03", false}, Case{"", "", true},
                        Case{"4", "4 ", false}, Case{"a", "A", false}}) {
    GameLogRecord record;
    record[9] = c.visitor;
    record[10] = c.home;
    EXPECT_EQ(IsTiedGame(record), c.tied) << c.visitor << " / " << c.home;
  }
}

TEST(ConvertGames, TiesUseUpANumberButGetNoRow) {
  Converted out = Convert(Season({{"20230401", "0", "NYA", "SFN", "3", "1"},
                                  {"20230402", "1", "BOS", "TOR", "2", "4"},
                                  {"20230403", "2", "CHA", "DET", "5", "5"},
                                  {"20230404", "0", "LAN", "SDN", "03", "3"}}));
  EXPECT_EQ(out.schedule,
            "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n"
            "2,\"04/02/2023\",1,\"BOS\",\"TOR\",2,0\r\n"
            "4,\"04/04/2023\",0,\"LAN\",\"SDN\",2,0\r\n");
  EXPECT_EQ(out.counts.lines, 4u);
  EXPECT_EQ(out.counts.rows, 3u);
  EXPECT_EQ(out.counts.ties, 1u);
  EXPECT_EQ(out.last_code, 0);
}

TEST(ConvertGames, EmptyGameLogGivesEmptySchedule) {
  Converted out = Convert("");
  EXPECT_EQ(out.schedule, "");
  EXPECT_EQ(out.counts.lines, 0u);
}

// Read as a line of empty fields: no tie, but a line that is not a game.
TEST(ConvertGames, BlankLineAtTheEndIsNotAGameAndGetsNoRow) {
  Converted out = Convert(Season({{"20230401", "0", "NYA", "SFN", "3", "1"}}) + "\r\n");
  EXPECT_EQ(out.schedule, "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n");
  EXPECT_EQ(out.counts.lines, 2u);
  EXPECT_EQ(out.counts.ties, 0u);
  EXPECT_EQ(out.counts.not_games, 1u);
  ASSERT_EQ(out.counts.first_not_games.size(), 1u);
  EXPECT_EQ(out.counts.first_not_games[0].number, 2u);
  EXPECT_EQ(out.counts.first_not_games[0].first_field, "");
  EXPECT_FALSE(out.counts.first_not_games[0].written);
}

TEST(ConvertGames, GameCutShortIsCompletedAndCounted) {
  // The last line ends after the home score: the rest of its fields are empty.
  std::string log = Season({{"20230401", "0", "NYA", "SFN", "3", "1"}}) +
                    "\"20230402\",\"2\",\"Sun\",\"BOS\",\"AL\",1,\"TOR\",\"AL\",1,6,4";
  Converted out = Convert(log);
  EXPECT_EQ(out.schedule,
            "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n"
            "2,\"04/02/2023\",2,\"BOS\",\"TOR\",2,0\r\n");
  EXPECT_EQ(out.last_code, 62);
}

TEST(ConvertGames, CounterWrapsAfter32767) {
  // Short lines keep the file small: a record ends with its line.
  std::string log;
  for (int game = 1; game <= 32770; ++game) log += "20040405,1,,V,,,H,,,1,2\r\n";
  Converted out = Convert(log);
  EXPECT_EQ(out.counts.lines, 32770u);
  std::istringstream lines(out.schedule);
  std::vector<std::string> numbers;
  for (std::string line; std::getline(lines, line);)
    numbers.push_back(line.substr(0, line.find(',')));
  ASSERT_EQ(numbers.size(), 32770u);
  EXPECT_EQ(numbers[0], "1");
  EXPECT_EQ(numbers[32766], "32767");
  EXPECT_EQ(numbers[32767], "-32768");
  EXPECT_EQ(numbers[32769], "-32766");
}

// A season as Retrosheet ships it, with a few irregular lines: every row must
// carry its own line's date, number and teams.
TEST(ConvertGames, RetrosheetSeasonConvertsInStepWithItsLines) {
  for (const std::string line_end : {"\r\n", "\n"}) {
    std::string log;
    std::string expected;
    int counter = 0;
    for (int game = 0; game < 300; ++game) {
      Game g{"2019" + std::string(game % 2 ? "04" : "05") + std::to_string(10 + game % 20),
             std::to_string(game % 3), "V" + std::to_string(game), "H" + std::to_string(game),
             std::to_string(game % 7), std::to_string(game % 5)};
      std::vector<std::string> fields = RetrosheetFields(g);
      if (game == 100) fields.push_back("\"an extra field\"");
      if (game == 200) {
        // A short line; with bare line feeds only a quoted last field ends it.
        fields.resize(30);
        fields.back() = "\"short\"";
      }
      log += JoinLine(fields, line_end);
      ++counter;
      if (g.visitor_score == g.home_score) continue;
      expected += std::to_string(counter) + ",\"" + g.date.substr(4, 2) + "/" +
                  g.date.substr(6, 2) + "/" + g.date.substr(0, 4) + "\"," + g.number + ",\"" +
                  g.visitor + "\",\"" + g.home + "\",2,0\r\n";
    }
    Converted out = Convert(log);
    EXPECT_EQ(out.counts.lines, 300u);
    EXPECT_EQ(out.schedule, expected);
    EXPECT_EQ(out.last_code, 0);
  }
}

// Retrosheet's as-scheduled files: date, game number, day; visiting team,
// league, game number; home team, league, game number; day or night,
// postponement note, makeup date. Fields 10 and 11 never match, so every
// scheduled game gets its row, a postponed one under its original date.
TEST(ConvertGames, ScheduleFileGivesOneRowPerScheduledGame) {
  const std::string schedule_file =
      "\"20190320\",\"0\",\"Wed\",\"SEA\",\"AL\",1,\"OAK\",\"AL\",1,\"n\",\"\",\"\"\r\n"
      "\"20190328\",\"0\",\"Thu\",\"NYA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"\r\n"
      "\"20190409\",\"1\",\"Tue\",\"DET\",\"AL\",9,\"NYA\",\"AL\",11,\"d\","
      "\"Postponed, rain\",\"20190605\"\r\n"
      "\"20190409\",\"2\",\"Tue\",\"DET\",\"AL\",10,\"NYA\",\"AL\",12,\"n\","
      "\"Cancelled; not made up\",\"\"\r\n"
      "\"20190605\",\"0\",\"Wed\",\"SLN\",\"NL\",58,\"LAN\",\"NL\",57,\"n\",\"\",\"\"\r\n";
  Converted out = Convert(schedule_file);
  EXPECT_EQ(out.schedule,
            "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
            "2,\"03/28/2019\",0,\"NYA\",\"BAL\",2,0\r\n"
            "3,\"04/09/2019\",1,\"DET\",\"NYA\",2,0\r\n"
            "4,\"04/09/2019\",2,\"DET\",\"NYA\",2,0\r\n"
            "5,\"06/05/2019\",0,\"SLN\",\"LAN\",2,0\r\n");
  EXPECT_EQ(out.counts.lines, 5u);
  EXPECT_EQ(out.counts.ties, 0u);
  EXPECT_EQ(out.last_code, 0);
}

TEST(IsInSeasons, ReadsTheYearWhereTheDateBegins) {
  const SeasonRange seasons{1903, 1910};
  const std::vector<std::pair<std::string, bool>> cases = {
      {"19030930", true},   {"19101015", true},   {"19021010", false}, {"19111010", false},
      {"\"19050101\"", true}, {"\"1902", false},  {"1905", true},      {"190", false},
      {"", false},          {"19x51010", false},  {" 1905", false},    {"-1905", false},
      {"\"\"19050101", false},
  };
  for (const auto& [field, kept] : cases) EXPECT_EQ(IsInSeasons(field, seasons), kept) << field;
}

// A multi-year log, as the postseason logs hold: only the seasons asked for
// are numbered and converted, ties among them included.
TEST(ConvertGames, SeasonsKeepTheirGamesAndNumberOnlyThem) {
  const std::string log = Season({{"19031001", "0", "BOS", "PIT", "7", "3"},
                                  {"19051009", "0", "PHA", "NY1", "0", "3"},
                                  {"19051010", "0", "NY1", "PHA", "1", "1"},
                                  {"19051012", "0", "PHA", "NY1", "3", "0"},
                                  {"19061009", "0", "CHN", "CHA", "1", "2"},
                                  {"19071008", "0", "DET", "CHN", "3", "3"},
                                  {"19071009", "0", "DET", "CHN", "1", "3"}}) +
                          // A date that kept its quote after a TAB.
                          "\t\"19061014\",\"0\",\"Sun\",\"CHA\",\"AL\",6,\"CHN\",\"AL\",6,8,3\r\n";
  struct Case {
    SeasonRange seasons;
    std::string schedule;
    std::uint64_t outside;
    std::uint64_t ties;
  };
  const std::vector<Case> cases = {
      {{1905, 1905},
       "1,\"10/09/1905\",0,\"PHA\",\"NY1\",2,0\r\n"
       "3,\"10/12/1905\",0,\"PHA\",\"NY1\",2,0\r\n",
       5, 1},
      {{1905, 1906},
       "1,\"10/09/1905\",0,\"PHA\",\"NY1\",2,0\r\n"
       "3,\"10/12/1905\",0,\"PHA\",\"NY1\",2,0\r\n"
       "4,\"10/09/1906\",0,\"CHN\",\"CHA\",2,0\r\n"
       "5,\"10/14/1906\",0,\"CHA\",\"CHN\",2,0\r\n",
       3, 1},
      {{1906, 1907},
       "1,\"10/09/1906\",0,\"CHN\",\"CHA\",2,0\r\n"
       "3,\"10/09/1907\",0,\"DET\",\"CHN\",2,0\r\n"
       "4,\"10/14/1906\",0,\"CHA\",\"CHN\",2,0\r\n",
       4, 1},
      {{1950, 1960}, "", 8, 0},
  };
  for (const Case& c : cases) {
    Converted out = Convert(log, c.seasons);
    EXPECT_EQ(out.schedule, c.schedule) << c.seasons.first << "-" << c.seasons.last;
    EXPECT_EQ(out.counts.lines, 8u);
    EXPECT_EQ(out.counts.outside_seasons, c.outside);
    EXPECT_EQ(out.counts.ties, c.ties);
    EXPECT_EQ(out.last_code, 0);
  }
  // Without seasons every game is kept, whatever its date.
  Converted all = Convert(log + "\"1905\",\"0\",\"Sun\",\"X\",\"AL\",1,\"Y\",\"AL\",1,1,2\r\n");
  EXPECT_EQ(all.counts.outside_seasons, 0u);
  EXPECT_EQ(all.counts.rows, 7u);
  EXPECT_TRUE(all.schedule.ends_with("\r\n9,\"//1905\",0,\"X\",\"Y\",2,0\r\n")) << all.schedule;
}

// A game log saved by an editor that opens it with a UTF-8 byte-order mark:
// the first game's date is its own, inside its season and on its row.
TEST(ConvertGames, ByteOrderMarkChangesNothing) {
  const std::string log = Season({{"20190328", "0", "DET", "TOR", "2", "0"},
                                  {"20190329", "0", "DET", "TOR", "1", "3"}});
  const std::string marked_log = "\xEF\xBB\xBF" + log;
  const Converted plain = Convert(log);
  const Converted marked = Convert(marked_log);
  EXPECT_EQ(marked.schedule, plain.schedule);
  EXPECT_EQ(marked.schedule,
            "1,\"03/28/2019\",0,\"DET\",\"TOR\",2,0\r\n"
            "2,\"03/29/2019\",0,\"DET\",\"TOR\",2,0\r\n");
  EXPECT_EQ(marked.counts.lines, 2u);
  EXPECT_EQ(marked.last_code, 0);

  const Converted season = Convert(marked_log, SeasonRange{2019, 2019});
  EXPECT_EQ(season.schedule, plain.schedule);
  EXPECT_EQ(season.counts.outside_seasons, 0u);
}

TEST(ConvertGames, ClosedFilesReadNothingAndWriteNothingWith53) {
  ErrorState errors;
  GameLogReader reader(errors);
  ScheduleWriter writer(errors);
  ConversionCounts counts = ConvertGames(reader, writer);
  EXPECT_EQ(counts.lines, 0u);
  EXPECT_EQ(errors.LastCode(), 53);
}

}  // namespace
}  // namespace velmarro

namespace velmarro {
namespace {

// The 2020 season as one user had it: the last two fields cut off, so each
// line has 159 fields, ends in a bare LF and has a bare number last. Every
// line is its own game: no game is lost or merged with the next.
TEST(ConvertGames, SeasonOf159FieldLinesWithBareLineFeedsStaysInStep) {
  std::string log;
  std::string expected;
  for (int game = 1; game <= 300; ++game) {
    std::vector<std::string> fields = RetrosheetFields(
        {"20200723", std::to_string(game % 3), "V" + std::to_string(game), "HOM", "2",
         game % 10 == 0 ? "2" : "1"});
    fields.resize(159);
    fields.back() = "2";
    log += JoinLine(fields, "\n");
    if (game % 10 != 0) {
      expected += std::to_string(game) + ",\"07/23/2020\"," + std::to_string(game % 3) + ",\"V" +
                  std::to_string(game) + "\",\"HOM\",2,0\r\n";
    }
  }
  Converted out = Convert(log);
  EXPECT_EQ(out.counts.lines, 300u);
  EXPECT_EQ(out.counts.rows, 270u);
  EXPECT_EQ(out.schedule, expected);
}

}  // namespace
}  // namespace velmarro
