// A schedule velmarro-convert writes is made whole beside its place and put
// there in one step: a failure or a kill leaves the earlier schedule byte
// for byte, and no other file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kEarlier = "1,\"04/01/1999\",0,\"OLD\",\"OLD\",2,0\r\n";

std::string Season(int games) {
  std::string log;
  for (int game = 0; game < games; ++game) {
    log +=
        JoinLine(RetrosheetFields({"20190320", std::to_string(game % 3), "SEA", "OAK", "9", "7"}));
  }
  return log;
}

TEST(ReplacedSchedules, AKillInTheMiddleLeavesTheEarlierScheduleAndNothingElse) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("out"));
  WriteFile(dir.Path("out/GL.csv"), kEarlier);
  WriteFile(dir.Path("first.part"), Season(200));
  // The game log comes through a FIFO whose writer stays: the conversion
  // has read and written part of it when it is killed.
  const int status = RunShell(dir, R"(
    mkfifo GL.TXT
    "$convert" GL.TXT out/GL.csv & convert_pid=$!
    exec 3> GL.TXT
    cat first.part >&3
    sleep 0.3
    kill -9 $convert_pid
    wait $convert_pid)");
  EXPECT_EQ(status, 128 + 9);
  EXPECT_EQ(ReadFile(dir.Path("out/GL.csv")), kEarlier);
  EXPECT_EQ(NamesIn(dir.Path("out")), std::set<std::string>{"GL.csv"});
}

TEST(ReplacedSchedules, AFailureHalfWayLeavesTheEarlierScheduleAndNothingElse) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("out"));
  WriteFile(dir.Path("out/GL.csv"), kEarlier);
  // 200 rows are some 7 KiB; the file-size limit is 1 KiB.
  WriteFile(dir.Path("GL.TXT"), Season(200));
  EXPECT_EQ(RunShell(dir, R"(ulimit -f 1; "$convert" GL.TXT out/GL.csv)"), 1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot write out/GL.csv: the disk is full (error 61)\n"
            "velmarro-convert: out/GL.csv is left as it was\n");
  EXPECT_EQ(ReadFile(dir.Path("out/GL.csv")), kEarlier);
  EXPECT_EQ(NamesIn(dir.Path("out")), std::set<std::string>{"GL.csv"});
}

// One job runs into a full disk while the other is held back by its FIFO
// game log: the failed schedule stays as it was, the other is replaced.
TEST(ReplacedSchedules, AFullDiskInOneJobLeavesItsScheduleAndSpoilsNoOther) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("out"));
  WriteFile(dir.Path("out/A.csv"), kEarlier);
  WriteFile(dir.Path("out/B.csv"), kEarlier);
  WriteFile(dir.Path("A.part"), Season(1));
  WriteFile(dir.Path("B.TXT"), Season(200));
  EXPECT_EQ(RunShell(dir, R"(
    mkfifo A.TXT
    (ulimit -f 1; exec "$convert" -o out A.TXT B.TXT) & convert_pid=$!
    sleep 0.3
    cat A.part > A.TXT
    wait $convert_pid)"),
            1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "A.TXT: 1 game read, 1 row written to out/A.csv, 0 ties left out\n"
            "velmarro-convert: cannot write out/B.csv: the disk is full (error 61)\n"
            "velmarro-convert: out/B.csv is left as it was\n");
  EXPECT_EQ(ReadFile(dir.Path("out/A.csv")), "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("out/B.csv")), kEarlier);
  EXPECT_EQ(NamesIn(dir.Path("out")), (std::set<std::string>{"A.csv", "B.csv"}));
}

// Replaced at the end of its links, with the bits it had; a new schedule
// gets the bits the umask leaves.
TEST(ReplacedSchedules, KeepTheirLinksAndPermissionBits) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Season(2));
  const std::string schedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
                               "2,\"03/20/2019\",1,\"SEA\",\"OAK\",2,0\r\n";
  EXPECT_EQ(RunShell(dir, R"(
    umask 027
    mkdir real && echo old > real/kept.csv && chmod 604 real/kept.csv
    ln -s real/kept.csv link.csv
    "$convert" GL.TXT link.csv && "$convert" GL.TXT new.csv
    stat -c '%A %n' link.csv real/kept.csv new.csv >&2)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("real/kept.csv")), schedule);
  EXPECT_EQ(ReadFile(dir.Path("new.csv")), schedule);
  const std::string err = ReadFile(dir.Path("stderr"));
  EXPECT_NE(err.find("lrwxrwxrwx link.csv\n"), std::string::npos) << err;
  EXPECT_NE(err.find("-rw----r-- real/kept.csv\n"), std::string::npos) << err;
  EXPECT_NE(err.find("-rw-r----- new.csv\n"), std::string::npos) << err;
  EXPECT_EQ(NamesIn(dir.Path("real")), std::set<std::string>{"kept.csv"});
}

// The new file's name is as short for every schedule, so a name or a path
// as long as the file system allows is replaced as often as it is written.
TEST(ReplacedSchedules, NamesAsLongAsTheSystemAllowsAreReplacedAgain) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Season(1));
  const std::string long_name = std::string(246, 'n') + ".csv";
  EXPECT_EQ(RunShell(dir, "long_name=" + long_name + R"(
    # A path of 4,095 bytes, the most the system takes, ending in a short name.
    part=$(printf 'd%.0s' {1..250})
    folder=.
    while (( ${#folder} + 251 + 6 < 4095 )); do folder=$folder/$part; done
    mkdir -p "$folder"
    deep=$folder/$(printf 's%.0s' $(seq $((4095 - ${#folder} - 5)))).csv
    echo ${#deep} > length
    for schedule in "$long_name" "$deep"; do
      "$convert" GL.TXT "$schedule" && "$convert" GL.TXT "$schedule" || exit
    done
    cat "$deep" > deep.csv
    ls -A "$folder" | wc -l > deep.names)"),
            0)
      << ReadFile(dir.Path("stderr"));
  const std::string schedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";
  EXPECT_EQ(ReadFile(dir.Path("length")), "4095\n");
  EXPECT_EQ(ReadFile(dir.Path(long_name)), schedule);
  EXPECT_EQ(ReadFile(dir.Path("deep.csv")), schedule);
  EXPECT_EQ(ReadFile(dir.Path("deep.names")), "1\n");
  EXPECT_EQ(NamesIn(dir.Path("")),
            (std::set<std::string>{"GL.TXT", long_name, std::string(250, 'd'), "deep.csv",
                                   "deep.names", "length", "script.sh", "stderr", "stdout"}));
}

// A schedule's other hard links are other names of the old file: they keep
// the old content, as with sed -i.
TEST(ReplacedSchedules, OtherHardLinksKeepTheEarlierSchedule) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Season(1));
  WriteFile(dir.Path("s.csv"), kEarlier);
  EXPECT_EQ(RunShell(dir, R"(ln s.csv other.csv && "$convert" GL.TXT s.csv)"), 0);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n");
  EXPECT_EQ(ReadFile(dir.Path("other.csv")), kEarlier);
}

// A FIFO or a device is no file to replace: it is written as it stands.
TEST(ReplacedSchedules, AFifoIsWrittenAsItStands) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Season(1));
  EXPECT_EQ(RunShell(dir, R"(
    mkfifo out.csv
    cat out.csv > got.csv & "$convert" GL.TXT out.csv && wait $! && "$convert" GL.TXT /dev/null)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("got.csv")), "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n");
}

// A link the system will not follow (in a sticky folder of another user's
// under fs.protected_symlinks, or on a file system mounted nosymfollow) is
// not followed by the program either: what it points at stays as it was.
TEST(ReplacedSchedules, ALinkTheSystemWillNotFollowIsNotFollowed) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), Season(1));
  WriteFile(dir.Path("victim.txt"), "precious\n");
  const int status = RunShell(dir, R"(
    mkdir links
    unshare -m true 2>/dev/null || exit 99
    unshare -m sh -c 'mount -t tmpfs -o nosymfollow none links || exit 99
      ln -s "$PWD/victim.txt" links/s.csv && "$0" GL.TXT links/s.csv; echo "$?" > status' \
      "$convert")");
  if (status == 99) GTEST_SKIP() << "no tmpfs mounted nosymfollow may be made here";
  EXPECT_EQ(ReadFile(dir.Path("status")), "1\n");
  EXPECT_EQ(ReadFile(dir.Path("victim.txt")), "precious\n");
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot write links/s.csv: the path is not valid (error 75)\n"
            "velmarro-convert: links/s.csv is left as it was\n");
}

}  // namespace
}  // namespace velmarro
