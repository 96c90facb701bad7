// `-` for standard input and output, tried on the built program through a
// shell: real pipes, real redirections.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kGameLog =
    JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
    JoinLine(RetrosheetFields({"20190321", "0", "SEA", "OAK", "5", "5"})) +
    JoinLine(RetrosheetFields({"20200724", "1", "NYA", "WAS", "4", "1"}));
const std::string kSchedule =
    "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
    "3,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n";

// Runs `script` with sh in `dir`, the program's path in $convert; its stdout
// and stderr, unless the script sends them elsewhere, land in dir/stdout and
// dir/stderr. Returns the exit status.
int RunShell(const TempDir& dir, const std::string& script) {
  const std::string command = "cd '" + dir.Path("") + "' && convert='" VELMARRO_CONVERT_PROGRAM
                              "' && { " + script + "; } > stdout 2> stderr";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, PipeInAndPipeOutCarryTheScheduleByteForByte) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "cat GL.TXT | \"$convert\" - - | cat"), 0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "standard input: 3 games read, 2 rows written to standard output, 1 ties left out\n");
}

TEST(StandardStreams, EachEndWorksAlongsideANamedFile) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "cat GL.TXT | \"$convert\" - out.csv"), 0);
  EXPECT_EQ(ReadFile(dir.Path("out.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "");

  EXPECT_EQ(RunShell(dir, "\"$convert\" --season 2020 GL.TXT - | cat"), 0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "1,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "GL.TXT: 3 games read, 1 rows written to standard output, 0 ties left out, "
            "2 games outside season 2020\n");

  // A file named "-" is reached by a path.
  WriteFile(dir.Path("-"), kGameLog);
  EXPECT_EQ(RunShell(dir, "\"$convert\" ./-"), 0);
  EXPECT_EQ(ReadFile(dir.Path("-.csv")), kSchedule);
}

// Standard output belongs to the shell: a file it opened is written from
// where the shell left it, never emptied or cut.
TEST(StandardStreams, OutputToAFileKeepsWhatTheShellPutThere) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "printf 'before\\r\\n'; \"$convert\" GL.TXT -; printf 'after\\r\\n'"), 0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "before\r\n" + kSchedule + "after\r\n");

  WriteFile(dir.Path("all.csv"), "kept\r\n");
  EXPECT_EQ(RunShell(dir, "\"$convert\" GL.TXT - >> all.csv"), 0);
  EXPECT_EQ(ReadFile(dir.Path("all.csv")), "kept\r\n" + kSchedule);
}

TEST(StandardStreams, AGameLogBehindAStreamIsNeverWrittenOver) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  const std::string scripts[] = {
      "\"$convert\" - GL.TXT < GL.TXT",
      "\"$convert\" GL.TXT - >> GL.TXT",
      "\"$convert\" - - < GL.TXT >> GL.TXT",
  };
  for (const std::string& script : scripts) {
    EXPECT_EQ(RunShell(dir, script), 1) << script;
    const std::string err = ReadFile(dir.Path("stderr"));
    EXPECT_NE(err.find("the file is in use or access is denied (error 70)"), std::string::npos)
        << script << ": " << err;
    EXPECT_EQ(ReadFile(dir.Path("GL.TXT")), kGameLog) << script;
  }
}

TEST(StandardStreams, StandardInputWithoutAScheduleIsAUsageError) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "\"$convert\" - < GL.TXT"), 2);
  EXPECT_NE(ReadFile(dir.Path("stderr")).find("standard input (-) needs a SCHEDULE"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "");
}

}  // namespace
}  // namespace velmarro
