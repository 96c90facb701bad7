// -j N: how many game logs the built program converts at once, seen through
// FIFOs: a game log is opened only when its job starts, and a FIFO's writer
// waits until a reader has opened it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kGameLog = JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"}));
const std::string kSchedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";

// Starts a run on the FIFOs a.TXT and b.TXT, then tries for `seconds` to
// open b.TXT for writing: that succeeds only once b's job has started,
// while a's game log has not ended. Then both game logs are fed.
std::string TwoGameLogsScript(const std::string& jobs, int seconds) {
  return "mkfifo a.TXT b.TXT\n"
         "\"$convert\" " + jobs + " -o out a.TXT b.TXT & convert_pid=$!\n"
         "if timeout " + std::to_string(seconds) + " bash -c 'exec 4> b.TXT; cat GL.part >&4'\n"
         "then echo 'b started' > started; fi\n"
         "cat GL.part > a.TXT\n"
         "[ -e started ] || cat GL.part > b.TXT\n"
         "wait $convert_pid";
}

TEST(JobsAtOnce, OneJobAtATimeStartsTheNextGameLogOnlyOnceTheFirstIsDone) {
  TempDir dir;
  WriteFile(dir.Path("GL.part"), kGameLog);
  EXPECT_EQ(RunShell(dir, TwoGameLogsScript("-j 1", 1)), 0) << ReadFile(dir.Path("stderr"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("started")));
  EXPECT_EQ(ReadFile(dir.Path("out/a.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("out/b.csv")), kSchedule);
}

TEST(JobsAtOnce, TwoJobsAtOnceReadBothGameLogsSideBySide) {
  for (const std::string jobs : {"-j 2", "--jobs=2", "-j2", "--jobs 2"}) {
    TempDir dir;
    WriteFile(dir.Path("GL.part"), kGameLog);
    // Generous: b's job starts at once, and the wait ends as it does.
    EXPECT_EQ(RunShell(dir, TwoGameLogsScript(jobs, 60)), 0) << ReadFile(dir.Path("stderr"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("started"))) << jobs;
    EXPECT_EQ(ReadFile(dir.Path("out/a.csv")), kSchedule);
    EXPECT_EQ(ReadFile(dir.Path("out/b.csv")), kSchedule);
  }
}

}  // namespace
}  // namespace velmarro
