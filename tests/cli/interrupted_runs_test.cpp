// An interrupt (SIGINT, SIGTERM, SIGHUP) half-way through a run removes
// every new file not yet in place, leaves each schedule whole or as it was,
// and ends the run as the signal would: status 128 + the signal, never 0.
// The new file has no name while it is written, /proc mounted or not.

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kEarlier = "earlier\n";
const std::string kGame = JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"}));

std::string Season(int games) {
  std::string log;
  for (int game = 0; game < games; ++game) log += kGame;
  return log;
}

std::string ScheduleOf(int games) {
  std::string schedule;
  for (int game = 1; game <= games; ++game) {
    schedule += std::to_string(game) + ",\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";
  }
  return schedule;
}

// Two jobs: B.TXT converts at once; A.TXT is a FIFO whose writer stays, so
// its job has read and written part of it when `signal` comes. The folder
// is listed just before, into `during`. Job control is on: a background
// job of a shell without it ignores SIGINT, and so would the program. What
// the program says goes to `said`, away from the shell's word on the job.
std::string InterruptedRun(const std::string& signal, const std::string& run_as = "") {
  return R"(
    set -m
    mkfifo A.TXT
    )" + run_as + R"( "$convert" -o out B.TXT A.TXT 2> said & convert_pid=$!
    exec 3> A.TXT
    cat A.part >&3
    sleep 0.3
    ls -A out > during
    kill -)" + signal + R"( $convert_pid
    wait $convert_pid)";
}

void MakeRun(const TempDir& dir) {
  std::filesystem::create_directory(dir.Path("out"));
  WriteFile(dir.Path("out/A.csv"), kEarlier);
  WriteFile(dir.Path("out/B.csv"), kEarlier);
  WriteFile(dir.Path("A.part"), Season(200));
  WriteFile(dir.Path("B.TXT"), Season(3));
}

// What the program said, less the AddressSanitizer's warning that it cannot
// read its own name without /proc.
std::string ProgramSaid(const TempDir& dir) {
  std::istringstream said(ReadFile(dir.Path("said")));
  std::string kept;
  for (std::string line; std::getline(said, line);) {
    if (line.find("==WARNING: reading executable name failed") == std::string::npos) {
      kept += line + "\n";
    }
  }
  return kept;
}

void ExpectInterrupted(const TempDir& dir, const std::string& context) {
  // The new file of A.csv had no name to leave behind; B.csv was in place.
  EXPECT_EQ(ReadFile(dir.Path("during")), "A.csv\nB.csv\n") << context;
  EXPECT_EQ(ReadFile(dir.Path("out/A.csv")), kEarlier) << context;
  EXPECT_EQ(ReadFile(dir.Path("out/B.csv")), ScheduleOf(3)) << context;
  EXPECT_EQ(NamesIn(dir.Path("out")), (std::set<std::string>{"A.csv", "B.csv"})) << context;
  EXPECT_EQ(ProgramSaid(dir),
            "B.TXT: 3 games read, 3 rows written to out/B.csv, 0 ties left out\n")
      << context;
}

TEST(InterruptedRuns, EndAsTheSignalWouldWithEveryScheduleWholeOrAsItWas) {
  for (const auto& [name, number] : {std::pair{"INT", SIGINT}, std::pair{"TERM", SIGTERM},
                                     std::pair{"HUP", SIGHUP}}) {
    TempDir dir;
    MakeRun(dir);
    EXPECT_EQ(RunShell(dir, InterruptedRun(name)), 128 + number) << name;
    ExpectInterrupted(dir, name);
  }
}

// Ctrl-C reaches the whole foreground job; the shell running the loop sees
// its program end by SIGINT and stops there too.
TEST(InterruptedRuns, ALoopAroundTheProgramStopsAtCtrlC) {
  TempDir dir;
  MakeRun(dir);
  EXPECT_EQ(RunShell(dir, R"(
    set -m
    mkfifo A.TXT
    bash -c 'for log in A.TXT B.TXT; do "$0" "$log" out/${log%.TXT}.csv; echo "next $?"; done' \
      "$convert" > loop & loop_pid=$!
    exec 3> A.TXT
    cat A.part >&3
    sleep 0.3
    kill -INT -- -$loop_pid
    wait $loop_pid)"),
            128 + SIGINT);
  EXPECT_EQ(ReadFile(dir.Path("loop")), "");
  EXPECT_EQ(ReadFile(dir.Path("out/A.csv")), kEarlier);
  EXPECT_EQ(ReadFile(dir.Path("out/B.csv")), kEarlier);
  EXPECT_EQ(NamesIn(dir.Path("out")), (std::set<std::string>{"A.csv", "B.csv"}));
}

// A minimal container or chroot has no /proc: a mount namespace of its own
// with an empty file system over /proc stands for one. Run by the user
// running the tests and, when that is root, by nobody as well.
TEST(InterruptedRuns, WithoutProcTheNewFileHasNoNameEither) {
  const bool root = ::geteuid() == 0;
  // Outside root, a user namespace lends the right to mount.
  const std::string unshare = root ? "unshare -m" : "unshare -rm";
  const std::string users[] = {"", "setpriv --reuid=nobody --regid=nogroup --clear-groups"};
  for (const std::string& run_as : users) {
    if (!run_as.empty() && !root) continue;
    TempDir dir;
    MakeRun(dir);
    const int status = RunShell(dir, R"(
      export convert
      chmod -R a+rwX . && chmod a+rw out/*
      )" + unshare + R"( true 2> /dev/null || exit 99
      )" + unshare + R"( bash -c 'mount -t tmpfs none /proc || exit 99
        [ ! -e /proc/self ] || exit 99
        )" + InterruptedRun("TERM", run_as) + R"(')");
    if (status == 99) GTEST_SKIP() << "the system does not let this test cover /proc";
    EXPECT_EQ(status, 128 + SIGTERM) << run_as;
    ExpectInterrupted(dir, run_as);
  }
}

}  // namespace
}  // namespace velmarro
