// velmarro-convert running out of memory at any point: every allocation a
// conversion of two game logs makes is failed in turn, one per run. It must
// come back with exit status 0 and both schedules complete, or with 1 and a
// message that says so; it must never throw, crash or claim success over a
// broken schedule. Each schedule is then the new one or, byte for byte, the
// one it replaces, and nothing else is left beside them.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// An output stream into a fixed area, so that what the command says needs
// no memory.
class FixedStream : public std::streambuf {
 public:
  FixedStream() { setp(area_.data(), area_.data() + area_.size()); }
  std::string Text() const { return std::string(pbase(), pptr()); }

 private:
  std::array<char, 8192> area_{};
};

const std::string kEarlier = "1,\"04/01/1999\",0,\"OLD\",\"OLD\",2,0\r\n";

TEST(ConvertCommandOutOfMemory, EveryFailedAllocationEndsInATruthfulStatus) {
  TempDir dir;
  const std::string long_team(40, 'T');
  const std::string game_log = JoinLine(RetrosheetFields({"20190328", "0", long_team, "BAL", "4", "2"})) +
                               JoinLine(RetrosheetFields({"20190329", "1", "SEA", "OAK", "1", "9"}));
  const std::string expected =
      "1,\"03/28/2019\",0,\"" + long_team + "\",\"BAL\",2,0\r\n2,\"03/29/2019\",1,\"SEA\",\"OAK\",2,0\r\n";
  for (const char* name : {"GL2019.TXT", "GL2020.TXT"}) WriteFile(dir.Path(name), game_log);
  const std::vector<std::string> args = {"-o", dir.Path("out"), dir.Path("GL2019.TXT"),
                                         dir.Path("GL2020.TXT")};
  std::filesystem::create_directory(dir.Path("out"));

  int failures_seen = 0;
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
    for (const char* name : {"out/GL2019.csv", "out/GL2020.csv"})
      WriteFile(dir.Path(name), kEarlier);
    FixedStream out_area;
    FixedStream err_area;
    std::ostream out(&out_area);
    std::ostream err(&err_area);
    int status = -1;
    FailAllocationAfter(allowed);
    ASSERT_NO_THROW(status = RunConvertCommand(args, out, err));
    if (!StopFailingAllocations()) {
      EXPECT_EQ(status, kExitConverted);
      break;
    }
    ++failures_seen;
    for (const char* name : {"out/GL2019.csv", "out/GL2020.csv"}) {
      const std::string schedule = ReadFile(dir.Path(name));
      EXPECT_TRUE(schedule == expected || schedule == kEarlier) << name << ": " << schedule;
    }
    EXPECT_EQ(NamesIn(dir.Path("out")).size(), 2u);
    if (status == kExitConverted) {
      EXPECT_EQ(ReadFile(dir.Path("out/GL2019.csv")), expected);
      EXPECT_EQ(ReadFile(dir.Path("out/GL2020.csv")), expected);
    } else {
      EXPECT_EQ(status, kExitSomeFailed);
      EXPECT_NE(err_area.Text().find("(error 7)"), std::string::npos) << err_area.Text();
    }
  }
  EXPECT_GT(failures_seen, 0);
}

}  // namespace
}  // namespace velmarro
