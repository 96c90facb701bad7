// Every job is settled by the files its names are before any job runs, so
// what a run does never depends on which job comes first. Each race is
// forced: a FIFO holds one job back while the other runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kGameLogA =
    JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
    JoinLine(RetrosheetFields({"20190321", "0", "SEA", "OAK", "5", "5"}));
const std::string kScheduleA = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";
const std::string kGameLogB = JoinLine(RetrosheetFields({"20200724", "1", "NYA", "WAS", "4", "1"}));
const std::string kScheduleB = "1,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n";

// One game log under two names: the job of the first reads it while its
// schedule, a FIFO, waits for a reader; the second reads it at the same
// time instead of failing to open a file in use.
TEST(JobPlan, OneGameLogUnderTwoNamesConvertsForEachName) {
  for (const std::string link : {"ln -s GL.TXT LINK.TXT", "ln GL.TXT LINK.TXT"}) {
    SCOPED_TRACE(link);
    TempDir dir;
    WriteFile(dir.Path("GL.TXT"), kGameLogA);
    const int status = RunShell(dir, link + R"(
      mkdir o && mkfifo o/GL.csv
      "$convert" -o o GL.TXT LINK.TXT & sleep 0.3
      cat o/GL.csv > held.csv
      wait $!)");
    EXPECT_EQ(status, 0) << ReadFile(dir.Path("stderr"));
    EXPECT_EQ(ReadFile(dir.Path("held.csv")), kScheduleA);
    EXPECT_EQ(ReadFile(dir.Path("o/LINK.csv")), kScheduleA);
  }
}

// A schedule that is, by a link, another job's schedule is refused before
// anything runs, whether that schedule is there yet or not; the first job's
// schedule is its own. The first job's game log is a FIFO, so the second
// job would otherwise run first.
TEST(JobPlan, AScheduleThatIsAnotherJobsScheduleIsRefusedBeforeAnyJobRuns) {
  const std::vector<std::string> links = {
      "ln -s A.csv o/B.csv",                            // not there yet
      "echo old > o/A.csv && ln -s A.csv o/B.csv",      // there, by a symbolic link
      "echo old > o/A.csv && ln o/A.csv o/B.csv",       // there, by a hard link
      "ln -s C.csv o/B.csv && ln -s ../o/./A.csv o/C.csv",  // a chain of links
  };
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    TempDir dir;
    WriteFile(dir.Path("A.data"), kGameLogA);
    WriteFile(dir.Path("B.TXT"), kGameLogB);
    const int status = RunShell(dir, "mkdir o && mkfifo A.TXT && " + link + R"(
      "$convert" -o o A.TXT B.TXT & sleep 0.3
      cat A.data > A.TXT
      wait $!)");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(dir.Path("stderr")),
              "A.TXT: 2 games read, 1 row written to o/A.csv, 1 tie left out\n"
              "velmarro-convert: will not write o/B.csv: the schedule of A.TXT goes there too\n");
    EXPECT_EQ(ReadFile(dir.Path("o/A.csv")), kScheduleA);
  }
}

TEST(JobPlan, AScheduleThatIsAGameLogUnderAnotherNameIsRefused) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLogA);
  const std::vector<std::string> scripts = {
      R"(ln GL.TXT hard.csv && "$convert" GL.TXT hard.csv)",
      R"(ln -s GL.TXT soft.csv && "$convert" GL.TXT soft.csv)",
      R"(mkdir -p o && ln GL.TXT o/B.csv && cp GL.TXT B.TXT && "$convert" -o o B.TXT GL.TXT)",
  };
  for (const std::string& script : scripts) {
    EXPECT_EQ(RunShell(dir, script), 1) << script;
    EXPECT_NE(ReadFile(dir.Path("stderr")).find("it is one of the game logs to convert"),
              std::string::npos)
        << script << ": " << ReadFile(dir.Path("stderr"));
    EXPECT_EQ(ReadFile(dir.Path("GL.TXT")), kGameLogA) << script;
  }
}

// Two schedules whose names differ only in case are one file on Windows,
// FAT and exFAT: the later is refused before any job runs, on a folder that
// tells them apart too, whether the first is there yet or not. The first
// job's game log is a FIFO, so the second job would otherwise run first.
TEST(JobPlan, SchedulesWhoseNamesDifferOnlyInCaseAreRefusedBeforeAnyJobRuns) {
  for (const std::string there : {"", "echo old > o/GL2019.csv && "}) {
    SCOPED_TRACE(there);
    TempDir dir;
    WriteFile(dir.Path("A.data"), kGameLogA);
    WriteFile(dir.Path("gl2019.txt"), kGameLogB);
    const int status = RunShell(dir, "mkdir o && mkfifo GL2019.TXT && " + there + R"(
      "$convert" -o o GL2019.TXT gl2019.txt & sleep 0.3
      cat A.data > GL2019.TXT
      wait $!)");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(dir.Path("stderr")),
              "GL2019.TXT: 2 games read, 1 row written to o/GL2019.csv, 1 tie left out\n"
              "velmarro-convert: will not write o/gl2019.csv: its name differs only in case "
              "from that of the schedule of GL2019.TXT, one file on Windows, FAT and exFAT\n");
    EXPECT_EQ(NamesIn(dir.Path("o")), (std::set<std::string>{"GL2019.csv"}));
    EXPECT_EQ(ReadFile(dir.Path("o/GL2019.csv")), kScheduleA);
  }
}

}  // namespace
}  // namespace velmarro
