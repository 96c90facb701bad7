/*
 * Drives RunConvertCommand end to end with argument vectors and real files in a temporary folder,
 * and checks its exit status, the schedules it writes and the lines it prints on its error stream.
 * Each test builds game logs from RetrosheetFields rows, runs the command through RunCommand, and
 * compares written files byte for byte with the expected CSV. The cases cover naming the output,
 * -o folder runs, --season filters, refusals that keep game logs and shared schedules from being
 * overwritten, usage errors, and help and version output.
 */
#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_log_reader.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// Status plus all text sent to each stream, so usage tests can check that standard output stays
// empty.
struct CommandResult {
  int status;
  std::string out;
  std::string err;
};

// Both streams are captured in memory; nothing reaches the real console.
CommandResult RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  int status = RunConvertCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Three games: a 9-7 game, a 5-5 tie and a 2-7 game. The tie gets no row, but it still takes a
// number: the first column counts games in range, ties included, so the rows are 1 and 3.
const std::string kGameLog =
    JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
    JoinLine(RetrosheetFields({"20190321", "0", "SEA", "OAK", "5", "5"})) +
    JoinLine(RetrosheetFields({"20190328", "1", "NYA", "BAL", "2", "7"}));
// The schedule expected from kGameLog: quoted MM/DD/YYYY dates, CRLF line ends and no row for the
// tie.
const std::string kSchedule =
    "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
    "3,\"03/28/2019\",1,\"NYA\",\"BAL\",2,0\r\n";

// With no schedule named, the schedule takes the game log's stem with .csv, in the log's own
// folder. The summary goes to the error stream, and the game log is left as it was.
TEST(ConvertCommand, WritesTheScheduleBesideTheGameLog) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  CommandResult result = RunCommand({dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitConverted);
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kSchedule);
  EXPECT_NE(result.err.find("3 games read, 2 rows written"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("1 tie left out"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("GL2019.TXT")), kGameLog);
}

TEST(ConvertCommand, WritesTheNamedScheduleReplacingIt) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  // A longer existing file shows the schedule replaces it whole instead of overwriting only its
  // start.
  WriteFile(dir.Path("out.txt"), std::string(1000, 'o'));
  EXPECT_EQ(RunCommand({dir.Path("GL2019.TXT"), dir.Path("out.txt")}).status, kExitConverted);
  EXPECT_EQ(ReadFile(dir.Path("out.txt")), kSchedule);
}

TEST(ConvertCommand, ConvertsSeveralIntoAFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("logs"));
  std::filesystem::create_directories(dir.Path("out"));
  WriteFile(dir.Path("logs/GL2018.TXT"), kGameLog);
  WriteFile(dir.Path("logs/GL2019.TXT"), kGameLog);
  // -o takes a folder; each game log gives <folder>/<stem>.csv there.
  CommandResult result =
      RunCommand({"-o", dir.Path("out"), dir.Path("logs/GL2018.TXT"), dir.Path("logs/GL2019.TXT")});
  EXPECT_EQ(result.status, kExitConverted) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("out/GL2018.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("out/GL2019.csv")), kSchedule);
}

TEST(ConvertCommand, FailureNamesTheFileTheReasonAndTheCode) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message names the path, a reason and a number: 53 for a missing game log, 76 for a
  // schedule in a missing folder, 70 when the schedule path is a folder (dir.Path("") is the
  // temporary folder itself).
  const std::vector<Case> cases = {
      {{dir.Path("GL1900.TXT")},
       "velmarro-convert: cannot read " + dir.Path("GL1900.TXT") +
           ": the file does not exist (error 53)"},
      {{dir.Path("GL2019.TXT"), dir.Path("no/such/folder.csv")},
       "velmarro-convert: cannot write " + dir.Path("no/such/folder.csv") +
           ": the folder does not exist (error 76)"},
      {{dir.Path("GL2019.TXT"), dir.Path("")},
       "velmarro-convert: cannot write " + dir.Path("") + ": it is a folder (error 70)"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunCommand(c.args);
    // A job that fails gives kExitSomeFailed, not the usage status.
    EXPECT_EQ(result.status, kExitSomeFailed);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

// A schedule another program holds (locked, or open without sharing).
TEST(ConvertCommand, ALockedScheduleGives70AndStaysAsItWas) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  WriteFile(dir.Path("held.csv"), "held\r\n");
  ErrorState errors;
  GameLogReader holder(errors);
  // The reader keeps held.csv open until Close below, so the command runs while the file is held.
  ASSERT_EQ(holder.Open(dir.Path("held.csv")), 0);
  CommandResult result = RunCommand({dir.Path("GL2019.TXT"), dir.Path("held.csv")});
  holder.Close();
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_NE(result.err.find("cannot write " + dir.Path("held.csv") +
                            ": the file is in use or access is denied (error 70)"),
            std::string::npos)
      << result.err;
  // The failed write leaves the earlier content whole rather than truncated.
  EXPECT_EQ(ReadFile(dir.Path("held.csv")), "held\r\n");
}

TEST(ConvertCommand, NeverWritesOverAGameLog) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.csv"), kGameLog);
  WriteFile(dir.Path("GL2018.TXT"), kGameLog);
  // Four ways to make a game log the output: a .csv game log whose default schedule is itself, the
  // log named as its own schedule, the same file by another path, and a -o folder whose default
  // name lands on the input.
  const std::vector<std::vector<std::string>> cases = {
      {dir.Path("GL2019.csv")},
      {dir.Path("GL2018.TXT"), dir.Path("GL2018.TXT")},
      {dir.Path("GL2018.TXT"), dir.Path("./GL2018.TXT")},
      {"-o", dir.Path(""), dir.Path("GL2019.csv")},
  };
  for (const auto& args : cases) {
    CommandResult result = RunCommand(args);
    EXPECT_EQ(result.status, kExitSomeFailed);
    EXPECT_NE(result.err.find("will not write"), std::string::npos) << result.err;
  }
  // Neither game log was changed by any of the four runs.
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kGameLog);
  EXPECT_EQ(ReadFile(dir.Path("GL2018.TXT")), kGameLog);
}

// Both logs are named GL2019.TXT, so with one -o folder both would go to GL2019.csv. Only the
// first log's schedule is written, and the run reports a failure.
TEST(ConvertCommand, TwoGameLogsOfOneNameDoNotShareASchedule) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("a"));
  std::filesystem::create_directories(dir.Path("b"));
  WriteFile(dir.Path("a/GL2019.TXT"), kGameLog);
  WriteFile(dir.Path("b/GL2019.TXT"), JoinLine(RetrosheetFields({"20190401", "0", "X", "Y", "1", "0"})));
  CommandResult result = RunCommand({"-o", dir.Path(""), dir.Path("a/GL2019.TXT"), dir.Path("b/GL2019.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kSchedule);
}

// The missing GL1900.TXT fails, but GL2019.TXT still converts, and no schedule file is left for
// the one that failed.
TEST(ConvertCommand, OneFailureDoesNotStopTheOthers) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  CommandResult result = RunCommand({"-o", dir.Path(""), dir.Path("GL1900.TXT"), dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("GL1900.csv")));
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kSchedule);
}

// Postseason logs hold every year in one file.
const std::string kWorldSeries =
    JoinLine(RetrosheetFields({"19031001", "0", "BOS", "PIT", "7", "3"})) +
    JoinLine(RetrosheetFields({"19051009", "0", "PHA", "NY1", "0", "3"})) +
    JoinLine(RetrosheetFields({"19051010", "0", "NY1", "PHA", "1", "1"})) +
    JoinLine(RetrosheetFields({"19061009", "0", "CHN", "CHA", "1", "2"})) +
    JoinLine(RetrosheetFields({"19071008", "0", "DET", "CHN", "3", "3"}));
// Two games, in 1933 and 1934, with no tie.
const std::string kAllStarGames =
    JoinLine(RetrosheetFields({"19330706", "0", "NLS", "ALS", "2", "4"})) +
    JoinLine(RetrosheetFields({"19340710", "0", "ALS", "NLS", "9", "7"}));

// For --season 1905, kWorldSeries keeps the 0-3 game and the 1-1 tie, so 1 row is written, 1 tie
// is left out and 3 games are outside. For 1905-1933 the 1906 game and the 1907 3-3 tie are in
// range too, giving rows 1 and 3, 2 ties and only 1903 outside; of kAllStarGames only 1933 is
// kept.
TEST(ConvertCommand, SeasonsKeepTheirGamesInEveryGameLogOfAFolderRun) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("out"));
  WriteFile(dir.Path("GLWS.TXT"), kWorldSeries);
  WriteFile(dir.Path("GLAS.TXT"), kAllStarGames);
  // As the program joins the folder and the name.
  const std::string ws_schedule = (std::filesystem::path(dir.Path("out")) / "GLWS.csv").string();
  const std::string as_schedule = (std::filesystem::path(dir.Path("out")) / "GLAS.csv").string();
  struct Case {
    std::vector<std::string> season_args;
    std::string world_series;
    std::string all_star_games;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{"--season", "1905"},
       "1,\"10/09/1905\",0,\"PHA\",\"NY1\",2,0\r\n",
       "",
       {"GLWS.TXT: 5 games read, 1 row written to " + ws_schedule +
            ", 1 tie left out, 3 games outside season 1905",
        "GLAS.TXT: 2 games read, 0 rows written to " + as_schedule +
            ", 0 ties left out, 2 games outside season 1905"}},
      {{"--season=1905-1933"},
       "1,\"10/09/1905\",0,\"PHA\",\"NY1\",2,0\r\n"
       "3,\"10/09/1906\",0,\"CHN\",\"CHA\",2,0\r\n",
       "1,\"07/06/1933\",0,\"NLS\",\"ALS\",2,0\r\n",
       {"GLWS.TXT: 5 games read, 2 rows written to " + ws_schedule +
            ", 2 ties left out, 1 game outside seasons 1905-1933",
        "GLAS.TXT: 2 games read, 1 row written to " + as_schedule +
            ", 0 ties left out, 1 game outside seasons 1905-1933"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.season_args;
    // The options go after the season arguments, so both "--season 1905" and "--season=1905-1933"
    // are parsed ahead of -o.
    args.insert(args.end(), {"-o", dir.Path("out"), dir.Path("GLWS.TXT"), dir.Path("GLAS.TXT")});
    CommandResult result = RunCommand(args);
    EXPECT_EQ(result.status, kExitConverted) << result.err;
    EXPECT_EQ(ReadFile(dir.Path("out/GLWS.csv")), c.world_series);
    // A game log with no game in range still gets a schedule, written empty.
    EXPECT_EQ(ReadFile(dir.Path("out/GLAS.csv")), c.all_star_games);
    for (const std::string& line : c.lines) {
      // Matching up to the newline stops a line from passing as the start of a longer one.
      EXPECT_NE(result.err.find(line + "\n"), std::string::npos) << result.err;
    }
  }
  // Without --season nothing is outside, and the line does not speak of it.
  CommandResult all = RunCommand({dir.Path("GLWS.TXT"), dir.Path("out/all.csv")});
  EXPECT_EQ(all.status, kExitConverted);
  // All five games are in: 1903, 1905 and 1906 give 3 rows, and the two ties are left out.
  EXPECT_NE(all.err.find("5 games read, 3 rows written"), std::string::npos) << all.err;
  EXPECT_EQ(all.err.find("outside"), std::string::npos) << all.err;
}

// -o makes its folder, with the folders above it.
TEST(ConvertCommand, AFolderRunMakesItsFolder) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  const std::string folder = dir.Path("made/for/it");
  CommandResult result = RunCommand({"-o", folder, dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitConverted) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("made/for/it/GL2019.csv")), kSchedule);

  // A file where the folder should be is no folder to make.
  WriteFile(dir.Path("taken"), "x");
  // taken is a file, so taken/below cannot be made; the message, code 75, is the whole error
  // output.
  result = RunCommand({"-o", dir.Path("taken/below"), dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_EQ(result.err, "velmarro-convert: cannot make the folder " + dir.Path("taken/below") +
                            ": the path is not valid (error 75)\n");
}

// One file under two names, by a hard link: read by both jobs, side by
// side; refused as a schedule, since it is a game log.
TEST(ConvertCommand, AHardLinkIsTheFileItLinksTo) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("out"));
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  std::filesystem::create_hard_link(dir.Path("GL2019.TXT"), dir.Path("LINK.TXT"));
  CommandResult result =
      RunCommand({"-o", dir.Path("out"), dir.Path("GL2019.TXT"), dir.Path("LINK.TXT")});
  EXPECT_EQ(result.status, kExitConverted) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("out/GL2019.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("out/LINK.csv")), kSchedule);

  // Named as the schedule, LINK.TXT is refused as one of the inputs although the name differs,
  // since it is the same file as GL2019.TXT.
  result = RunCommand({dir.Path("GL2019.TXT"), dir.Path("LINK.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_NE(result.err.find("will not write " + dir.Path("LINK.TXT") +
                            ": it is one of the game logs to convert"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(dir.Path("GL2019.TXT")), kGameLog);
}

// Two schedules that are one file: every job after the first that names it
// is refused before any job runs, and no other file is left in the folder.
TEST(ConvertCommand, ASecondJobForOneScheduleIsRefusedBeforeAnyRuns) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("out"));
  WriteFile(dir.Path("out/GL2019.csv"), "earlier\r\n");
  // GL2018.csv and GL2019.csv become one file, so the two jobs' schedules collide, and the second
  // job is refused before either runs.
  std::filesystem::create_hard_link(dir.Path("out/GL2019.csv"), dir.Path("out/GL2018.csv"));
  WriteFile(dir.Path("GL2018.TXT"), kGameLog);
  WriteFile(dir.Path("GL2019.TXT"),
            JoinLine(RetrosheetFields({"20190401", "0", "X", "Y", "1", "0"})));
  CommandResult result =
      RunCommand({"-o", dir.Path("out"), dir.Path("GL2018.TXT"), dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_NE(result.err.find("the schedule of " + dir.Path("GL2018.TXT") + " goes there too"),
            std::string::npos)
      << result.err;
  // GL2018's schedule was written through the shared file, replacing "earlier".
  EXPECT_EQ(ReadFile(dir.Path("out/GL2018.csv")), kSchedule);
  // Just the two linked names: no temporary or partial file is left behind.
  EXPECT_EQ(NamesIn(dir.Path("out")).size(), 2u);
}

// Years below 1000 are echoed with four digits, as 0999 rather than 999.
TEST(ConvertCommand, SeasonsAreEchoedWithFourDigits) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  for (const auto& [years, text] : {std::pair{"0999", "season 0999"},
                                    std::pair{"0999-1905", "seasons 0999-1905"}}) {
    CommandResult result = RunCommand({"--season", years, dir.Path("GL.TXT"), dir.Path("s.csv")});
    EXPECT_EQ(result.status, kExitConverted);
    // All three 2019 games fall outside both ranges.
    EXPECT_NE(result.err.find(", 3 games outside " + std::string(text) + "\n"), std::string::npos)
        << result.err;
  }
}

// Every case must give kExitUsage, point to --help and print nothing on standard output.
TEST(ConvertCommand, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-x", "GL.TXT"}, {"-o"}, {"a", "b", "c"}, {"-o", "d", "-o", "e", "a"}, {"-o", "d"},
      // Seasons: four digits each, the first no later than the last, given once.
      {"--season", "95", "GL.TXT"}, {"--season", "19950", "GL.TXT"},
      {"--season", "199a", "GL.TXT"}, {"--season=1906-1905", "GL.TXT"},
      {"--season", "1905-", "GL.TXT"}, {"--season", "1905-1906-1907", "GL.TXT"},
      {"--season=", "GL.TXT"}, {"GL.TXT", "--season"},
      {"--season", "1905", "--season", "1906", "GL.TXT"},
      // Jobs at once: a whole number of at least 1, given once.
      {"-j", "0", "GL.TXT"}, {"-j", "-1", "GL.TXT"}, {"--jobs=x", "GL.TXT"}, {"-j1.5", "GL.TXT"},
      {"--jobs", "", "GL.TXT"}, {"-j", "99999999999999999999", "GL.TXT"}, {"GL.TXT", "-j"},
      {"-j", "2", "--jobs", "3", "GL.TXT"},
      // Standard input has no name to make a schedule name of.
      {"-"}, {"-o", "d", "-"}, {"-o", "d", "GL.TXT", "-"}};
  for (const auto& args : cases) {
    CommandResult result = RunCommand(args);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// The message quotes the rejected value and is followed by the --help hint line, and nothing else.
TEST(ConvertCommand, AJobsCountThatIsNoWholeNumberOfOneOrMoreSaysWhy) {
  CommandResult result = RunCommand({"-j", "0", "GL.TXT"});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_EQ(result.err,
            "velmarro-convert: option -j needs a number of game logs of 1 or more, not '0'\n"
            "Try 'velmarro-convert --help' for more.\n");
}

// Help and version succeed with kExitConverted and print on standard output, not the error stream.
TEST(ConvertCommand, HelpAndVersionGoToStandardOutput) {
  CommandResult help = RunCommand({"--help"});
  EXPECT_EQ(help.status, kExitConverted);
  EXPECT_NE(help.out.find("Usage: velmarro-convert GAMELOG [SCHEDULE]"), std::string::npos);
  EXPECT_NE(help.out.find("--season YEARS"), std::string::npos);
  EXPECT_NE(help.out.find("-j, --jobs N"), std::string::npos);
  // Every status the program can end with.
  for (const char* status : {"0 when", "1 when", "2 on", "128 + N", "0xC000013A", "255\n"}) {
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  }
  CommandResult version = RunCommand({"--version"});
  EXPECT_EQ(version.status, kExitConverted);
  // rfind at position 0 checks that the output begins with the program name.
  EXPECT_EQ(version.out.rfind("velmarro-convert ", 0), 0u);
}

// Without --, "-GL.TXT" would be read as an option.
TEST(ConvertCommand, NameAfterDoubleDashIsAGameLog) {
  TempDir dir;
  WriteFile(dir.Path("-GL.TXT"), kGameLog);
  // The game log is given by a relative name, so the command runs inside the temporary folder.
  std::filesystem::current_path(dir.Path(""));
  EXPECT_EQ(RunCommand({"--", "-GL.TXT"}).status, kExitConverted);
  EXPECT_EQ(ReadFile(dir.Path("-GL.csv")), kSchedule);
  // Moves out of the folder again before TempDir is removed at the end of the test.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace velmarro
