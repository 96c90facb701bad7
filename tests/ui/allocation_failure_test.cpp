// Running out of memory at any point of a conversion run: every allocation
// the run makes is failed in turn, one per run. Whatever fails, the run must
// come back normally (nothing unwinds into the toolkit) and its last notice
// must tell the truth: "Finished with" only over a complete schedule,
// otherwise what could not be done, with code 7.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/test_files.h"
#include "ui/conversion_run.h"
#include "ui/run_dialogs.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

class AnsweringDialogs : public RunDialogs {
 public:
  AnsweringDialogs(std::string input, std::string output)
      : input_(std::move(input)), output_(std::move(output)) {}

  // Each chooser is cancelled once before it answers, so that the run shows
  // its notices for a cancel too. Handing back the path needs memory, as a
  // real chooser's does; showing a notice is left out of the count.
  std::string ChooseInputFile() override {
    return std::exchange(input_cancelled_, true) ? input_ : std::string();
  }
  std::string ChooseOutputFile() override {
    return std::exchange(output_cancelled_, true) ? output_ : std::string();
  }
  void ShowNotice(const std::string& text) override {
    AllocationFailurePaused paused;
    notices.push_back(text);
  }

  std::vector<std::string> notices;

 private:
  std::string input_;
  std::string output_;
  bool input_cancelled_ = false;
  bool output_cancelled_ = false;
};

TEST(ConversionRunOutOfMemory, EveryFailedAllocationEndsInATruthfulNotice) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  // A team name and a number text too long for a string's own storage, so
  // that they need memory.
  const std::string long_team(40, 'T');
  const std::string long_number = "-1.23456789012345E+40";
  std::string game_log;
  for (const Game& game : {Game{"20190328", "0", long_team, "BAL", "4", "2"},
                           Game{"20190329", long_number, "SEA", long_team, "1", "9"}}) {
    game_log += JoinLine(RetrosheetFields(game));
  }
  WriteFile(log, game_log);
  const std::string complete =
      "1,\"03/28/2019\",0,\"" + long_team + "\",\"BAL\",2,0\r\n"
      "2,\"03/29/2019\"," + long_number + ",\"SEA\",\"" + long_team + "\",2,0\r\n";
  const std::string out_of_memory = "(error 7)";

  int failures_seen = 0;
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
    AnsweringDialogs dialogs(log, schedule);
    const std::set<std::string> names_before = NamesIn(dir.Path(""));
    const bool existed = names_before.contains("2019.csv");
    const std::string before = existed ? ReadFile(schedule) : "";
    FailAllocationAfter(allowed);
    ASSERT_NO_THROW(ConversionRun(dialogs));
    if (!StopFailingAllocations()) break;
    ++failures_seen;

    ASSERT_FALSE(dialogs.notices.empty());
    const std::string& last = dialogs.notices.back();
    if (last == "Finished with " + log) {
      EXPECT_EQ(ReadFile(schedule), complete);
    } else {
      EXPECT_NE(last.find(out_of_memory), std::string::npos) << last;
      // The schedule is left as it was (or not written), with nothing beside it.
      EXPECT_EQ(NamesIn(dir.Path("")), names_before);
      if (existed) {
        EXPECT_EQ(ReadFile(schedule), before);
      }
    }
  }
  EXPECT_GT(failures_seen, 0);
}

}  // namespace
}  // namespace velmarro
