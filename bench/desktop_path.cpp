// The desktop program's conversion without its window: one run of the
// desktop's button, with the two choosers answered by the paths given and
// a failure's notice printed. It reads and writes exactly as the desktop
// program does, whatever velmarro-convert does.
//   velmarro-desktop-path GAMELOG SCHEDULE
// Exits 0 when the run finished, 1 when it reported a failure.

#include <cstdio>
#include <string>
#include <utility>

#include "ui/conversion_run.h"
#include "ui/run_dialogs.h"

namespace {

// Answers each chooser once with its path; remembers the last notice.
class GivenPaths : public velmarro::RunDialogs {
 public:
  GivenPaths(std::string game_log, std::string schedule)
      : game_log_(std::move(game_log)), schedule_(std::move(schedule)) {}
  std::string ChooseInputFile() override { return game_log_; }
  std::string ChooseOutputFile() override { return schedule_; }
  void ShowNotice(const std::string& text) override { last_notice_ = text; }
  const std::string& LastNotice() const { return last_notice_; }

 private:
  std::string game_log_;
  std::string schedule_;
  std::string last_notice_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmarro-desktop-path GAMELOG SCHEDULE\n");
    return 2;
  }
  GivenPaths dialogs(argv[1], argv[2]);
  velmarro::ConversionRun(dialogs);
  // Nothing is printed after a finished run: its system calls stay the
  // desktop program's, which its floor repeats.
  if (dialogs.LastNotice() == "Finished with " + std::string(argv[1])) return 0;
  std::fprintf(stderr, "velmarro-desktop-path: %s\n", dialogs.LastNotice().c_str());
  return 1;
}
