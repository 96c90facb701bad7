// Names that stand for a stream the program already has (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, process substitution and links to them), tried
// on the built program through a shell: each is used as "-" is, never
// opened anew, replaced or emptied.

#include <gtest/gtest.h>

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

struct Case {
  std::string script;
  std::string expected;
};

// The bytes go through the pipe, whatever name leads to it; standard output
// of the whole script is what the test reads.
TEST(StreamNames, ASchedulePipedOnByAnyNameOfItsStream) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  WriteFile(dir.Path("expected.csv"), kSchedule);
  const Case cases[] = {
      {R"("$convert" GL.TXT /dev/stdout | cat)", kSchedule},
      {R"("$convert" GL.TXT /dev/stdout | wc -c)", std::to_string(kSchedule.size()) + "\n"},
      {R"("$convert" GL.TXT /proc/self/fd/1 | cat)", kSchedule},
      {R"("$convert" GL.TXT /dev/fd/4 4>&1 | cat)", kSchedule},
      {R"("$convert" GL.TXT /dev/stderr 2>&1 >/dev/null | head -2)", kSchedule},
      {R"(ln -sf /dev/stdout link.csv && "$convert" GL.TXT link.csv | cat)", kSchedule},
      {R"(ln -sf /dev/fd/1 one.csv && ln -sf one.csv two.csv && "$convert" GL.TXT two.csv | cat)",
       kSchedule},
      // cat ends once md5sum, the last writer of the pipe, has.
      {R"(md5sum < expected.csv > expected.md5
          { "$convert" GL.TXT >(md5sum); } | cmp - expected.md5 && echo same)",
       "same\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunShell(dir, c.script), 0) << c.script << ReadFile(dir.Path("stderr"));
    EXPECT_EQ(ReadFile(dir.Path("stdout")), c.expected) << c.script;
  }
  // The line on standard error names the schedule as it was typed.
  EXPECT_EQ(RunShell(dir, R"("$convert" GL.TXT /dev/stdout | cat >/dev/null)"), 0);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "GL.TXT: 3 games read, 2 rows written to /dev/stdout, 1 tie left out\n");
}

// A file the shell opened is written from where the shell left it, its
// append mode kept: nothing before or after the schedule is lost.
TEST(StreamNames, AFileTheShellOpenedKeepsWhatItHeldAndWhatFollows) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    echo KEEP > f.csv
    "$convert" GL.TXT /dev/stdout >> f.csv
    { echo BEFORE; "$convert" GL.TXT /dev/stdout; echo AFTER; } > g.csv
    # Appended to while another writer appends too.
    exec 3>> h.csv
    echo ONE >&3; "$convert" GL.TXT /dev/fd/3; echo TWO >> h.csv; "$convert" GL.TXT /dev/fd/3
    exec 3>&-)"),
            0)
      << ReadFile(dir.Path("stderr"));
  EXPECT_EQ(ReadFile(dir.Path("f.csv")), "KEEP\n" + kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("g.csv")), "BEFORE\n" + kSchedule + "AFTER\n");
  EXPECT_EQ(ReadFile(dir.Path("h.csv")), "ONE\n" + kSchedule + "TWO\n" + kSchedule);
}

// A descriptor on a file already deleted is written and read through the
// descriptor: no file of the name /proc gives it ("gone.csv (deleted)").
TEST(StreamNames, ADescriptorOnADeletedFileIsUsedAsItIs) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    exec 3> gone.csv 4< gone.csv
    rm gone.csv
    "$convert" GL.TXT /dev/fd/3
    cat <&4 > got.csv
    cp GL.TXT GONE.TXT
    exec 5< GONE.TXT
    rm GONE.TXT
    "$convert" /proc/self/fd/5 read.csv)"),
            0)
      << ReadFile(dir.Path("stderr"));
  EXPECT_EQ(ReadFile(dir.Path("got.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("read.csv")), kSchedule);
  EXPECT_EQ(NamesIn(dir.Path("")), (std::set<std::string>{"GL.TXT", "got.csv", "read.csv",
                                                          "script.sh", "stderr", "stdout"}));
}

// Process substitution is /dev/fd/N both ways; a game log behind a stream
// is read from where it stands and left after what was read.
TEST(StreamNames, GameLogsComeFromAnyNameOfAStream) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    "$convert" <(cat GL.TXT) substituted.csv
    cat GL.TXT | "$convert" /dev/stdin piped.csv
    { read -r first; "$convert" /dev/stdin rest.csv; cat > left; } < GL.TXT
    ln -s /proc/self/fd/0 in.TXT && "$convert" in.TXT linked.csv < GL.TXT)"),
            0)
      << ReadFile(dir.Path("stderr"));
  EXPECT_EQ(ReadFile(dir.Path("substituted.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("piped.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("rest.csv")), "2,\"07/24/2020\",1,\"NYA\",\"WAS\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("left")), "");
  EXPECT_EQ(ReadFile(dir.Path("linked.csv")), kSchedule);
}

// A name that leads, through links the system follows itself, to a pipe
// is written in place: here the standard input of another process.
TEST(StreamNames, ANameThatEndsAtAPipeIsWrittenInPlace) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, R"(
    sleep 1 | cat > piped.csv & cat_pid=$!
    ln -s /proc/$cat_pid/fd/0 pipe.csv
    "$convert" GL.TXT pipe.csv
    wait $cat_pid)"),
            0)
      << ReadFile(dir.Path("stderr"));
  EXPECT_EQ(ReadFile(dir.Path("piped.csv")), kSchedule);
}

// The refusals by identity hold for every name of a stream, and the game
// log stays byte for byte.
TEST(StreamNames, AGameLogBehindAStreamNameIsNeverWrittenOver) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  const Case cases[] = {
      {R"("$convert" - /dev/stdin < GL.TXT)",
       "velmarro-convert: will not write /dev/stdin: it is one of the game logs to convert\n"},
      {R"("$convert" GL.TXT /dev/stdout >> GL.TXT)",
       "velmarro-convert: will not write /dev/stdout: it is one of the game logs to convert\n"},
      {R"("$convert" /dev/stdin /dev/stdout <> GL.TXT >&0)",
       "velmarro-convert: will not write /dev/stdout: it is one of the game logs to convert\n"},
      {R"("$convert" GL.TXT /proc/self/fd/3 3>> GL.TXT)",
       "velmarro-convert: will not write /proc/self/fd/3: it is one of the game logs to "
       "convert\n"},
      {R"(ln -sf /dev/stdout out.csv; "$convert" /dev/fd/7 out.csv 7< GL.TXT >> GL.TXT)",
       "velmarro-convert: will not write out.csv: it is one of the game logs to convert\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunShell(dir, c.script), 1) << c.script;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.expected) << c.script;
    EXPECT_EQ(ReadFile(dir.Path("GL.TXT")), kGameLog) << c.script;
  }
}

// What one job reads from a stream, a pipe or a FIFO, another would not
// get: the second job naming it is refused before any job runs, and the
// first converts all of it.
TEST(StreamNames, AStreamNamedTwiceIsReadOnce) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  const Case cases[] = {
      {R"("$convert" -o o /dev/stdin /dev/fd/0 < GL.TXT)",
       "/dev/stdin: 3 games read, 2 rows written to o/stdin.csv, 1 tie left out\n"
       "velmarro-convert: will not read /dev/fd/0: it can be read only once, and /dev/stdin "
       "reads it\n"},
      {R"(cat GL.TXT | "$convert" -o o /proc/self/fd/0 /dev/stdin)",
       "/proc/self/fd/0: 3 games read, 2 rows written to o/0.csv, 1 tie left out\n"
       "velmarro-convert: will not read /dev/stdin: it can be read only once, and "
       "/proc/self/fd/0 reads it\n"},
      {R"(mkfifo FIFO && ln -s FIFO LINK && { cat GL.TXT > FIFO & "$convert" -o o FIFO LINK; })",
       "FIFO: 3 games read, 2 rows written to o/FIFO.csv, 1 tie left out\n"
       "velmarro-convert: will not read LINK: it can be read only once, and FIFO reads it\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunShell(dir, "rm -rf o FIFO LINK\n" + c.script), 1) << c.script;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.expected) << c.script;
  }
}

}  // namespace
}  // namespace velmarro
