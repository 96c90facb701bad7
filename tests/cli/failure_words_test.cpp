// Each failure the built program meets is told with its code and the words
// for it, named as the user typed the file; a schedule that was there is
// "left as it was", one that was not is "not written", wherever the job
// failed. The failures that need a disk of their own (a full one, a
// read-only one, one whose driver ended, one that refuses a name) are
// tested on loop images by disk_filesystems.sh.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

struct Case {
  std::string name;
  std::string script;
  std::string message;
};

TEST(FailureWords, EachFailureGivesItsCodeAndItsWords) {
  TempDir dir;
  std::string log;
  // Some 7 KiB of schedule, where the file-size limit is 1 KiB.
  for (int game = 0; game < 200; ++game) {
    log += JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"}));
  }
  WriteFile(dir.Path("GL.TXT"), log);
  const Case cases[] = {
      {"52 a closed standard output", R"("$convert" GL.TXT - >&-)",
       "velmarro-convert: cannot write standard output: the file is not open (error 52)\n"},
      {"52 a closed standard output by its name", R"("$convert" GL.TXT /dev/stdout >&-)",
       "velmarro-convert: cannot write /dev/stdout: the file is not open (error 52)\n"},
      {"52 a descriptor the program was not given", R"("$convert" GL.TXT /dev/fd/9)",
       "velmarro-convert: cannot write /dev/fd/9: the file is not open (error 52)\n"},
      {"61 standard output to a file on a full disk",
       R"(ulimit -f 1; "$convert" GL.TXT - > out.csv)",
       "velmarro-convert: cannot write standard output: the disk is full (error 61)\n"},
      {"61 a new schedule on a full disk is not written",
       R"(rm -f new.csv; ulimit -f 1; "$convert" GL.TXT new.csv)",
       "velmarro-convert: cannot write new.csv: the disk is full (error 61)\n"
       "velmarro-convert: no new.csv was written\n"},
      {"61 an old schedule on a full disk is left as it was",
       R"(echo old > old.csv; ulimit -f 1; "$convert" GL.TXT old.csv)",
       "velmarro-convert: cannot write old.csv: the disk is full (error 61)\n"
       "velmarro-convert: old.csv is left as it was\n"},
      {"70 a game log a writer holds", R"(exec 6>> GL.TXT; flock -x 6; "$convert" GL.TXT s.csv)",
       "velmarro-convert: cannot read GL.TXT: the file is in use or access is denied "
       "(error 70)\n"
       "velmarro-convert: no s.csv was written\n"},
      {"70 a folder as the game log", R"(mkdir -p adir; echo old > old.csv; "$convert" adir old.csv)",
       "velmarro-convert: cannot read adir: it is a folder (error 70)\n"
       "velmarro-convert: old.csv is left as it was\n"},
      {"70 a schedule under a shared lock",
       R"(echo old > old.csv; exec 7< old.csv; flock -s 7; "$convert" GL.TXT old.csv)",
       "velmarro-convert: cannot write old.csv: the file is in use or access is denied "
       "(error 70)\n"
       "velmarro-convert: old.csv is left as it was\n"},
      {"70 a schedule under an exclusive lock",
       R"(echo old > old.csv; exec 7>> old.csv; flock -x 7; "$convert" GL.TXT old.csv)",
       "velmarro-convert: cannot write old.csv: the file is in use or access is denied "
       "(error 70)\n"
       "velmarro-convert: old.csv is left as it was\n"},
      // Reading the process's own memory at address 0 is an I/O error.
      {"72 a device error", R"("$convert" /proc/self/mem s.csv)",
       "velmarro-convert: cannot read /proc/self/mem: the disk could not be read or written "
       "(error 72)\n"
       "velmarro-convert: no s.csv was written\n"},
      // Another program cuts the game log short after its first block was
      // read: the schedule of what was read would lack the games cut off.
      {"72 a game log cut short while it is read", R"(
         cp GL.TXT cut.TXT; echo old > old.csv
         ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
           LD_PRELOAD=')" VELMARRO_FAILING_READ_LIBRARY R"(' VELMARRO_FAILING_READ_FILE=cut.TXT \
           VELMARRO_FAILING_READ_FROM=1 VELMARRO_FAILING_READ_CUT_TO=100 "$convert" cut.TXT old.csv
         status=$?
         grep -qx old old.csv || exit 9
         exit $status)",
       "velmarro-convert: cannot read cut.TXT: the file changed while it was read (error 72)\n"
       "velmarro-convert: old.csv is left as it was\n"},
      {"75 a file where the -o folder should be", R"(touch afile; "$convert" -o afile GL.TXT)",
       "velmarro-convert: cannot make the folder afile: the path is not valid (error 75)\n"},
      {"75 a file above the -o folder", R"(touch afile; "$convert" -o afile/below GL.TXT)",
       "velmarro-convert: cannot make the folder afile/below: the path is not valid "
       "(error 75)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunShell(dir, c.script), 1) << c.name;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.message) << c.name;
  }
}

// Too few descriptors for even one job: the game log takes the last one,
// and the schedule cannot be opened. Descriptors the test runner may have
// left open are closed first, so that the standard streams are all the
// program is given.
TEST(FailureWords, NoDescriptorLeftGives67) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9",
                                                           "7"})));
  EXPECT_EQ(RunShell(dir, R"((
    for fd in $(seq 3 254); do eval "exec $fd>&-"; done
    ulimit -n 4; exec "$convert" GL.TXT s.csv))"),
            1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot write s.csv: too many files are open (error 67)\n"
            "velmarro-convert: no s.csv was written\n");
}

// A schedule that is a mount point (a file bound over another) cannot be
// replaced: it is in use, and stays as it was.
TEST(FailureWords, AScheduleThatIsAMountPointGives70) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9",
                                                           "7"})));
  const int status = RunShell(dir, R"(
    echo old > s.csv; echo other > bound
    unshare -m true 2>/dev/null || exit 99
    unshare -m sh -c 'mount --bind bound s.csv && "$0" GL.TXT s.csv; echo "$?" > status' \
      "$convert")");
  if (status == 99) GTEST_SKIP() << "no mount namespace may be made here";
  EXPECT_EQ(ReadFile(dir.Path("status")), "1\n");
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot write s.csv: the file is in use or access is denied "
            "(error 70)\n"
            "velmarro-convert: s.csv is left as it was\n");
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "old\n");
}

}  // namespace
}  // namespace velmarro
