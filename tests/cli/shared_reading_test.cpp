// velmarro-convert reads a game log shared with other readers and refuses
// one that a writer holds; a low limit on open files slows a run down but
// fails no job. Tried on the built program through a shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

std::string Seasons(int games) {
  std::string log;
  for (int game = 0; game < games; ++game) {
    const std::string year = std::to_string(1903 + game % 5);
    log += JoinLine(RetrosheetFields({year + "1001", std::to_string(game % 3), "BOS", "PIT",
                                      std::to_string(game % 4), "2"}));
  }
  return log;
}

// Separate runs on one game log, all at once, as make -j or xargs -P start
// them: every one converts, every time.
TEST(SharedReading, TenRunsOnOneGameLogAtOnceAllConvertTwice) {
  TempDir dir;
  WriteFile(dir.Path("GLWS.TXT"), Seasons(3000));
  EXPECT_EQ(RunShell(dir, R"(
    "$convert" GLWS.TXT all.csv
    for y in 1903 1904 1905 1906 1907; do "$convert" --season $y GLWS.TXT ws$y.csv; done
    mkdir -p once && mv all.csv ws*.csv once/
    for round in 1 2; do
      pids=()
      for i in $(seq 10); do "$convert" GLWS.TXT r$i.csv & pids+=($!); done
      for y in 1903 1905 1906 1907; do "$convert" --season $y GLWS.TXT ws$y.csv & pids+=($!); done
      for pid in "${pids[@]}"; do wait $pid || echo "round $round: a run failed"; done
      for i in $(seq 10); do
        cmp -s once/all.csv r$i.csv || echo "round $round: r$i.csv differs"
      done
      for y in 1903 1905 1906 1907; do
        cmp -s once/ws$y.csv ws$y.csv || echo "round $round: ws$y.csv differs"
      done
      rm -f r*.csv ws*.csv
    done)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "");
  EXPECT_EQ(ReadFile(dir.Path("stderr")).find("velmarro-convert:"), std::string::npos)
      << ReadFile(dir.Path("stderr"));
}

// The shell holds the lock itself on a descriptor of its own, so nothing
// depends on timing. A reader's shared lock lets the run read; a writer's
// exclusive one refuses it, and the schedule is not made.
TEST(SharedReading, AReadersLockIsSharedAndAWritersLockIsRefused) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Seasons(2));
  EXPECT_EQ(RunShell(dir, R"(
    exec 5< GL.TXT
    flock -s 5
    "$convert" GL.TXT shared.csv || echo "refused beside a reader"
    flock -u 5
    exec 6>> GL.TXT
    flock -x 6
    "$convert" GL.TXT held.csv && echo "read beside a writer"
    exit 0)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("stdout")), "");
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "GL.TXT: 2 games read, 2 rows written to shared.csv, 0 ties left out\n"
            "velmarro-convert: cannot read GL.TXT: the file is in use or access is denied "
            "(error 70)\n"
            "velmarro-convert: no held.csv was written\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("held.csv")));

  // Another program's shared lock, taken while the run waits to start.
  EXPECT_EQ(RunShell(dir, R"(
    flock -s GL.TXT sleep 3 & sleep 0.5
    "$convert" GL.TXT beside.csv)"),
            0)
      << ReadFile(dir.Path("stderr"));
}

// With only ten descriptors (three of them the standard streams) all 200
// game logs convert, their schedules made and then replaced (which holds
// one file more): fewer at once, none failed.
TEST(SharedReading, AFewOpenFilesConvertEveryGameLog) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("logs"));
  for (int season = 1820; season < 2020; ++season) {
    WriteFile(dir.Path("logs/GL" + std::to_string(season) + ".TXT"), Seasons(300));
  }
  for (const std::string limit : {"10", "10", "12"}) {
    EXPECT_EQ(RunShell(dir, "ulimit -n " + limit + "; \"$convert\" -o o logs/GL*.TXT"), 0)
        << limit;
    EXPECT_EQ(ReadFile(dir.Path("stderr")).find("velmarro-convert:"), std::string::npos)
        << limit << ": " << ReadFile(dir.Path("stderr"));
    EXPECT_EQ(NamesIn(dir.Path("o")).size(), 200u) << limit;
    EXPECT_EQ(ReadFile(dir.Path("o/GL1820.csv")), ReadFile(dir.Path("o/GL2019.csv")));
  }
}

}  // namespace
}  // namespace velmarro
