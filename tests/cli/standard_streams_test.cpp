// `-` for standard input and output, tried on the built program through a
// shell: real pipes, real redirections.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/program_in_shell.h"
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

TEST(StandardStreams, PipeInAndPipeOutCarryTheScheduleByteForByte) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "cat GL.TXT | \"$convert\" - - | cat"), 0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "standard input: 3 games read, 2 rows written to standard output, 1 tie left out\n");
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
            "GL.TXT: 3 games read, 1 row written to standard output, 0 ties left out, "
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

// A file behind a standard stream counts as the file it is: written over,
// it would be lost. Standard input and output that are one open file (<>,
// >&0) are caught too, and a closed standard output is not the game log
// that the next open would get its number.
TEST(StandardStreams, AGameLogBehindAStreamIsNeverWrittenOver) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {R"("$convert" - GL.TXT < GL.TXT)",
       "velmarro-convert: will not write GL.TXT: it is one of the game logs to convert\n"},
      {R"("$convert" GL.TXT - >> GL.TXT)",
       "velmarro-convert: will not write standard output: it is one of the game logs to convert\n"},
      {R"("$convert" - - < GL.TXT >> GL.TXT)",
       "velmarro-convert: will not write standard output: it is one of the game logs to convert\n"},
      {R"("$convert" - - <> GL.TXT >&0)",
       "velmarro-convert: will not write standard output: it is one of the game logs to convert\n"},
      {R"("$convert" - - <> GL.TXT >&-)",
       "velmarro-convert: cannot write standard output: the file is not open (error 52)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunShell(dir, c.script), 1) << c.script;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.message) << c.script;
    EXPECT_EQ(ReadFile(dir.Path("GL.TXT")), kGameLog) << c.script;
  }
}

// A closed standard stream is held by the null device from the start, so
// no file the program opens takes its number: here the game log would
// become descriptor 2, and the lines meant for standard error would go into
// it or into a schedule.
TEST(StandardStreams, ClosedStreamsAreHeldSoNoFileTakesTheirNumbers) {
  TempDir dir;
  WriteFile(dir.Path("GL.part"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    mkfifo GL.TXT
    "$convert" GL.TXT out.csv 2>&- & convert_pid=$!
    exec 3> GL.TXT
    # The game log is open once the FIFO is among the program's files.
    for i in $(seq 100); do ls -l /proc/$convert_pid/fd | grep -q GL.TXT && break; sleep 0.05; done
    readlink /proc/$convert_pid/fd/2 > fd2
    cat GL.part >&3
    exec 3>&-
    wait $convert_pid)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("fd2")), "/dev/null\n");
  EXPECT_EQ(ReadFile(dir.Path("out.csv")), kSchedule);
}

// The reader of standard error leaves before the first line: the lines are
// lost, but every job still finishes whole. The second game log comes
// through a FIFO, so its job is half-way when the first line goes out.
TEST(StandardStreams, AReaderOfStandardErrorThatLeftStopsNoJob) {
  TempDir dir;
  WriteFile(dir.Path("A.TXT"), kGameLog);
  WriteFile(dir.Path("C.TXT"), kGameLog);
  WriteFile(dir.Path("B.part"), kGameLog);
  std::filesystem::create_directory(dir.Path("o"));
  WriteFile(dir.Path("o/B.csv"), "earlier\r\n");
  EXPECT_EQ(RunShell(dir, R"(
    mkfifo B.TXT gone
    # A pipe whose only reader is closed: writing to it fails at once.
    exec 4<> gone 5> gone 4<&-
    "$convert" -o o A.TXT B.TXT C.TXT 2>&5 & convert_pid=$!
    exec 3> B.TXT
    cat B.part >&3
    sleep 0.3
    cat B.part >&3
    exec 3>&-
    wait $convert_pid)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("o/A.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("o/B.csv")),
            kSchedule + "4,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
                        "6,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("o/C.csv")), kSchedule);
}

TEST(StandardStreams, AScheduleWhoseReaderLeftIsAFailedJob) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    mkfifo gone
    exec 4<> gone 5> gone 4<&-
    "$convert" GL.TXT - >&5)"),
            1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot write standard output: the pipe was closed by its reader "
            "(error 77)\n");
}

// As any filter: standard input is read from where the shell left it, and
// left after what was read.
TEST(StandardStreams, StandardInputIsReadFromWhereItStandsAndLeftAfterWhatWasRead) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    { read -r first; "$convert" - rest.csv; } < GL.TXT
    { "$convert" - once.csv; "$convert" - again.csv; cat > left; } < GL.TXT)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("rest.csv")), "2,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("once.csv")), kSchedule);
  // Nothing is left for the second, which is refused.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("again.csv")));
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "standard input: 2 games read, 1 row written to rest.csv, 1 tie left out\n"
            "standard input: 3 games read, 2 rows written to once.csv, 1 tie left out\n"
            "velmarro-convert: cannot read standard input: it is empty\n"
            "velmarro-convert: no again.csv was written\n");
  EXPECT_EQ(ReadFile(dir.Path("left")), "");
}

// A lock the caller holds on the file behind standard output is the
// caller's: writing the schedule there neither takes nor releases it.
TEST(StandardStreams, ACallersLockOnStandardOutputStaysTheCallers) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    exec 5>> all.csv
    flock -x 5
    "$convert" GL.TXT - >&5
    if flock -n -x all.csv true; then echo released; else echo held; fi > lock)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("lock")), "held\n");
  EXPECT_EQ(ReadFile(dir.Path("all.csv")), kSchedule);
}

TEST(StandardStreams, HelpOrVersionThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  for (const std::string script :
       {R"("$convert" --help > /dev/full)", R"("$convert" --version > /dev/full)",
        R"("$convert" --help >&-)", R"("$convert" --version >&-)"}) {
    EXPECT_EQ(RunShell(dir, script), 1) << script;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), "velmarro-convert: cannot write to standard output\n")
        << script;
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
