#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_log_reader.h"
#include "tests/core/test_files.h"

namespace velmarro {
namespace {

using testing::Game;
using testing::JoinLine;
using testing::ReadFile;
using testing::RetrosheetFields;
using testing::TempDir;
using testing::WriteFile;

struct CommandResult {
  int status;
  std::string out;
  std::string err;
};

CommandResult RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  int status = RunConvertCommand(args, out, err);
  return {status, out.str(), err.str()};
}

const std::string kGameLog =
    JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
    JoinLine(RetrosheetFields({"20190321", "0", "SEA", "OAK", "5", "5"})) +
    JoinLine(RetrosheetFields({"20190328", "1", "NYA", "BAL", "2", "7"}));
const std::string kSchedule =
    "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
    "3,\"03/28/2019\",1,\"NYA\",\"BAL\",2,0\r\n";

TEST(ConvertCommand, WritesTheScheduleBesideTheGameLog) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  CommandResult result = RunCommand({dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitConverted);
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kSchedule);
  EXPECT_NE(result.err.find("3 games read, 2 rows written"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("1 ties left out"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("GL2019.TXT")), kGameLog);
}

TEST(ConvertCommand, WritesTheNamedScheduleReplacingIt) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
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
  const std::vector<Case> cases = {
      {{dir.Path("GL1900.TXT")},
       "velmarro-convert: cannot read " + dir.Path("GL1900.TXT") +
           ": the file does not exist (error 53)"},
      {{dir.Path("GL2019.TXT"), dir.Path("no/such/folder.csv")},
       "velmarro-convert: cannot write " + dir.Path("no/such/folder.csv") +
           ": the folder does not exist (error 76)"},
      {{dir.Path("GL2019.TXT"), dir.Path("")},
       "velmarro-convert: cannot write " + dir.Path("") + ": the file is in use or access is "
                                                         "denied (error 70)"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunCommand(c.args);
    EXPECT_EQ(result.status, kExitSomeFailed);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST(ConvertCommand, ScheduleHeldElsewhereIsReportedAndLeftAlone) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  WriteFile(dir.Path("held.csv"), "held\r\n");
  ErrorState errors;
  GameLogReader holder(errors);
  ASSERT_EQ(holder.Open(dir.Path("held.csv")), 0);
  CommandResult result = RunCommand({dir.Path("GL2019.TXT"), dir.Path("held.csv")});
  holder.Close();
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_NE(result.err.find("cannot write " + dir.Path("held.csv") +
                            ": the file is in use or access is denied (error 70)"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(dir.Path("held.csv")), "held\r\n");
}

TEST(ConvertCommand, NeverWritesOverAGameLog) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.csv"), kGameLog);
  WriteFile(dir.Path("GL2018.TXT"), kGameLog);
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
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kGameLog);
  EXPECT_EQ(ReadFile(dir.Path("GL2018.TXT")), kGameLog);
}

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

TEST(ConvertCommand, OneFailureDoesNotStopTheOthers) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), kGameLog);
  CommandResult result = RunCommand({"-o", dir.Path(""), dir.Path("GL1900.TXT"), dir.Path("GL2019.TXT")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("GL1900.csv")));
  EXPECT_EQ(ReadFile(dir.Path("GL2019.csv")), kSchedule);
}

TEST(ConvertCommand, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-x", "GL.TXT"}, {"-o"}, {"a", "b", "c"}, {"-o", "d", "-o", "e", "a"}, {"-o", "d"}};
  for (const auto& args : cases) {
    CommandResult result = RunCommand(args);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST(ConvertCommand, HelpAndVersionGoToStandardOutput) {
  CommandResult help = RunCommand({"--help"});
  EXPECT_EQ(help.status, kExitConverted);
  EXPECT_NE(help.out.find("Usage: velmarro-convert GAMELOG [SCHEDULE]"), std::string::npos);
  CommandResult version = RunCommand({"--version"});
  EXPECT_EQ(version.status, kExitConverted);
  EXPECT_EQ(version.out.rfind("velmarro-convert ", 0), 0u);
}

TEST(ConvertCommand, NameAfterDoubleDashIsAGameLog) {
  TempDir dir;
  WriteFile(dir.Path("-GL.TXT"), kGameLog);
  std::filesystem::current_path(dir.Path(""));
  EXPECT_EQ(RunCommand({"--", "-GL.TXT"}).status, kExitConverted);
  EXPECT_EQ(ReadFile(dir.Path("-GL.csv")), kSchedule);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace velmarro
