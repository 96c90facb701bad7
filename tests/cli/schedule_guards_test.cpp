// A replaced schedule keeps what guarded it: its owner and group where the
// program may give them, its permission bits, its access control list and
// its other extended attributes. Where what restricts who may reach it
// cannot be kept, it is left as it was: never more open than before.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kGame = JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"}));
const std::string kSchedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";

// An ACL that gives one user more and the owning group less than the bits
// alone would, and an attribute a program noted.
const std::string kGuardedSchedule = R"(
    umask 022
    echo old > s.csv && chmod 640 s.csv
    setfacl -m u:nobody:rw-,g::---,m::rw- s.csv
    setfattr -n user.origin -v retrosheet s.csv
    getfacl -p s.csv > acl.before)";

TEST(ScheduleGuards, TheAccessControlListAndOtherAttributesAreKept) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGame);
  EXPECT_EQ(RunShell(dir, kGuardedSchedule + R"(
    "$convert" GL.TXT s.csv
    getfacl -p s.csv > acl.after
    getfattr -n user.origin --only-values s.csv > origin)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), kSchedule);
  const std::string acl = ReadFile(dir.Path("acl.before"));
  EXPECT_NE(acl.find("user:nobody:rw-\ngroup::---\nmask::rw-\n"), std::string::npos) << acl;
  EXPECT_EQ(ReadFile(dir.Path("acl.after")), acl);
  EXPECT_EQ(ReadFile(dir.Path("origin")), "retrosheet");
}

// A folder's default ACL is given to a schedule made there, not to one
// replaced there that had none: that would open it to more.
TEST(ScheduleGuards, AFoldersDefaultAclGoesOnlyToANewSchedule) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGame);
  EXPECT_EQ(RunShell(dir, R"(
    mkdir out && setfacl -d -m u:nobody:rwx out
    echo old > out/old.csv && setfacl -b out/old.csv
    "$convert" GL.TXT out/old.csv && "$convert" GL.TXT out/new.csv
    getfacl -cp out/old.csv > old.acl && getfacl -cp out/new.csv > new.acl)"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("out/old.csv")), kSchedule);
  EXPECT_EQ(ReadFile(dir.Path("old.acl")), "user::rw-\ngroup::r--\nother::r--\n\n");
  EXPECT_NE(ReadFile(dir.Path("new.acl")).find("user:nobody:rwx"), std::string::npos);
}

// The file system refuses one attribute (a library preloaded into the
// program makes setting it fail). An ACL restricts who may reach the
// schedule: without it the job fails and the schedule stays as it was. A
// user.* attribute restricts no one: the schedule is replaced without it.
TEST(ScheduleGuards, WhatRestrictsAccessIsKeptOrTheScheduleIsLeftAsItWas) {
  struct Case {
    const char* refused;
    int status;
    std::string err;
    std::string schedule;
    std::string origin;
  };
  const Case cases[] = {
      {"system.posix_acl_access", 1,
       "velmarro-convert: cannot write s.csv: the file is in use or access is denied (error 70)\n"
       "velmarro-convert: s.csv is left as it was\n",
       "old\n", "retrosheet"},
      {"user.origin", 0, "GL.TXT: 1 game read, 1 row written to s.csv, 0 ties left out\n",
       kSchedule, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.Path("GL.TXT"), kGame);
    EXPECT_EQ(RunShell(dir, kGuardedSchedule + R"(
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        LD_PRELOAD=')" VELMARRO_REFUSED_ATTRIBUTE_LIBRARY R"(' \
        VELMARRO_REFUSED_ATTRIBUTE=)" + c.refused + R"( "$convert" GL.TXT s.csv
      status=$?
      getfacl -p s.csv > acl.after
      getfattr -n user.origin --only-values s.csv > origin 2> /dev/null
      exit $status)"),
              c.status)
        << c.refused;
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.err) << c.refused;
    EXPECT_EQ(ReadFile(dir.Path("s.csv")), c.schedule) << c.refused;
    EXPECT_EQ(ReadFile(dir.Path("acl.after")), ReadFile(dir.Path("acl.before"))) << c.refused;
    EXPECT_EQ(ReadFile(dir.Path("origin")), c.origin) << c.refused;
    EXPECT_EQ(NamesIn(dir.Path("")),
              (std::set<std::string>{"GL.TXT", "acl.after", "acl.before", "origin", "s.csv",
                                     "script.sh", "stderr", "stdout"}))
        << c.refused;
  }
}

// Run as the user nobody, which may not give a file away nor give it the
// group root. The schedule is replaced where no one reaches more that way,
// and left as it was where someone would.
TEST(ScheduleGuards, AnOwnerOrGroupThatCannotBeKeptNeverOpensTheSchedule) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  struct Case {
    const char* owner;
    const char* bits;
    const char* after;  // the bits, owner and group afterwards
    bool replaced;
  };
  const Case cases[] = {
      // nobody owns it; its group root cannot be kept.
      {"nobody:root", "600", "-rw------- nobody:nogroup", true},
      {"nobody:root", "660", "-rw-rw---- nobody:root", false},  // the group would change hands
      {"nobody:root", "604", "-rw----r-- nobody:root", false},  // root's group would gain reading
      // root owns it; nobody becomes the owner.
      {"root:root", "666", "-rw-rw-rw- nobody:nogroup", true},
      {"root:root", "622", "-rw--w--w- root:root", false},  // nobody would gain reading
      {"root:root", "466", "-r--rw-rw- root:root", false},  // root would gain writing
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.Path("GL.TXT"), kGame);
    const int status = RunShell(dir, std::string(R"(
      chmod 777 . && chmod 644 GL.TXT
      echo old > s.csv && chown )") + c.owner + " s.csv && chmod " + c.bits + R"( s.csv
      setpriv --reuid=nobody --regid=nogroup --clear-groups "$convert" GL.TXT s.csv
      status=$?
      stat -c '%A %U:%G' s.csv > after
      exit $status)");
    EXPECT_EQ(status, c.replaced ? 0 : 1) << c.owner << " " << c.bits;
    EXPECT_EQ(ReadFile(dir.Path("after")), std::string(c.after) + "\n") << c.owner << " " << c.bits;
    EXPECT_EQ(ReadFile(dir.Path("s.csv")), c.replaced ? kSchedule : "old\n")
        << c.owner << " " << c.bits;
    if (!c.replaced) {
      EXPECT_EQ(ReadFile(dir.Path("stderr")),
                "velmarro-convert: cannot write s.csv: the file is in use or access is denied "
                "(error 70)\n"
                "velmarro-convert: s.csv is left as it was\n");
    }
    EXPECT_EQ(NamesIn(dir.Path("")).size(), 6u);  // GL.TXT s.csv after script.sh stdout stderr
  }
}

}  // namespace
}  // namespace velmarro
