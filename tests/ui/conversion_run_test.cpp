/*
 * Drives ConversionRun end to end through scripted file choosers. Each test checks the notices the
 * run shows, in order, along with the schedule it writes and what it leaves on disk.
 * ScriptedDialogs answers each chooser from a queue and records every chooser title and notice in
 * `shown`, and RunScripted runs the conversion and returns that record. Each test writes the game
 * log made by GameLog into a TempDir, scripts the answers, and compares the results with kSchedule
 * or with the bytes that were there before. The `while_saving` hook runs inside the save chooser,
 * between the choice of the game log and the choice of the schedule; the POSIX-only tests fork a
 * process whose file-size limit makes the disk look full.
 */
#include "ui/conversion_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/error_state.h"
#include "core/platform/file_layer.h"
#include "tests/support/test_files.h"
#include "ui/run_dialogs.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// Three games of 160 fields each, the second a tie.
std::string GameLog() {
  const std::vector<Game> games = {
      {"20190328", "0", "NYA", "BAL", "4", "2"},
      {"20190328", "0", "BOS", "TOR", "3", "3"},
      {"20190329", "1", "SEA", "OAK", "10", "9"},
  };
  std::string log;
  for (const Game& game : games) {
    // resize pads the fields with empty strings (or cuts them), so every line of the log has
    // exactly 160 fields.
    std::vector<std::string> fields = RetrosheetFields(game);
    fields.resize(160);
    log += JoinLine(fields);
  }
  return log;
}

// The expected schedule for GameLog. Each row starts with its game's line in the log, so the tie
// leaves a gap between 1 and 3. The date 20190328 comes out as 03/28/2019, and every row ends in
// CRLF.
constexpr char kSchedule[] =
    "1,\"03/28/2019\",0,\"NYA\",\"BAL\",2,0\r\n"
    "3,\"03/29/2019\",1,\"SEA\",\"OAK\",2,0\r\n";

// Answers the choosers from a script (an empty answer is a cancel) and
// records every chooser and notice in the order the run asked for them.
class ScriptedDialogs : public RunDialogs {
 public:
  // `inputs` answers ChooseInputFile and `outputs` answers ChooseOutputFile, each taken from the
  // front in turn.
  ScriptedDialogs(std::deque<std::string> inputs, std::deque<std::string> outputs)
      : inputs_(std::move(inputs)), outputs_(std::move(outputs)) {}

  // The title is recorded before the answer is taken, so `shown` interleaves choosers and notices
  // in the order the run called them.
  std::string ChooseInputFile() override {
    shown.push_back("Open File");
    return Next(inputs_);
  }

  std::string ChooseOutputFile() override {
    shown.push_back("Save File");
    // Runs after the game log has been chosen and before the schedule's name is returned, while
    // the run waits on this chooser.
    if (while_saving) while_saving();
    return Next(outputs_);
  }

  void ShowNotice(const std::string& text) override { shown.push_back(text); }

  // Chooser titles and notice texts, in call order; RunScripted returns a copy of it.
  std::vector<std::string> shown;
  // Optional; when it is left empty, the save chooser does nothing extra.
  std::function<void()> while_saving;

 private:
  static std::string Next(std::deque<std::string>& answers) {
    // A run that asks more often than the script expects would otherwise
    // loop for ever.
    if (answers.empty()) throw std::runtime_error("the run asked for one chooser too many");
    // Moved out before pop_front destroys the front element.
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  std::deque<std::string> inputs_;
  std::deque<std::string> outputs_;
};

std::vector<std::string> RunScripted(ScriptedDialogs& dialogs) {
  ConversionRun(dialogs);
  return dialogs.shown;
}

// Each empty answer is a cancel that brings one notice and a new Open File. The third answer is
// the log, and the run goes on to the save chooser.
TEST(ConversionRunTest, AsksAgainForTheGameLogAfterEachCancel) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  WriteFile(log, GameLog());
  ScriptedDialogs dialogs({"", "", log}, {schedule});

  EXPECT_EQ(RunScripted(dialogs),
            (std::vector<std::string>{"Open File", "No file selected!", "Open File",
                                      "No file selected!", "Open File", "Save File",
                                      "Finished with " + log}));
  EXPECT_EQ(ReadFile(schedule), kSchedule);
}

// The input queue holds a single answer, so if the run asked for the game log again after a save
// cancel, Next would throw and the test would fail.
TEST(ConversionRunTest, AsksAgainForTheScheduleNotTheGameLogAfterACancel) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  WriteFile(log, GameLog());
  ScriptedDialogs dialogs({log}, {"", "", schedule});

  EXPECT_EQ(RunScripted(dialogs),
            (std::vector<std::string>{"Open File", "Save File", "No filename provided or selected!",
                                      "Save File", "No filename provided or selected!",
                                      "Save File", "Finished with " + log}));
  EXPECT_EQ(ReadFile(schedule), kSchedule);
}

// The probe tries to open the log for writing. Failure inside the save chooser shows the run holds
// the log at that point; success afterwards shows the run released it.
TEST(ConversionRunTest, HoldsTheGameLogWhileTheScheduleIsChosenAndReleasesIt) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  WriteFile(log, GameLog());
  ScriptedDialogs dialogs({log}, {dir.Path("2019.csv")});
  auto log_is_free = [&log] {
    platform::FileHandle handle = platform::kNoFile;
    if (!platform::OpenForWriting(log, &handle).ok) return false;
    platform::Close(handle);
    return true;
  };
  // Starts true so that the check fails if the hook never ran.
  bool free_while_saving = true;
  dialogs.while_saving = [&] { free_while_saving = log_is_free(); };

  RunScripted(dialogs);

  EXPECT_FALSE(free_while_saving);
  EXPECT_TRUE(log_is_free());
  EXPECT_EQ(ReadFile(log), GameLog());
}

// A 1000-byte file is replaced by the shorter schedule. The second run writes over the first run's
// output and must give the same rows, so row numbering does not carry over from one run to the
// next.
TEST(ConversionRunTest, ReplacesAnExistingScheduleAndCountsFromOneInEveryRun) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  WriteFile(log, GameLog());
  WriteFile(schedule, std::string(1000, 'x') + "\r\n");

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ScriptedDialogs dialogs({log}, {schedule});
    EXPECT_EQ(RunScripted(dialogs).back(), "Finished with " + log);
    EXPECT_EQ(ReadFile(schedule), kSchedule);
    // Replaced whole: the new file it was written into is gone with the old one.
    EXPECT_EQ(NamesIn(dir.Path("")), (std::set<std::string>{"2019.csv", "GL2019.TXT"}));
  }
}

// What is not a game log is refused before the schedule is opened: an
// existing one keeps its bytes, a new name is not created, and the notice
// says what the file is.
TEST(ConversionRunTest, AFileThatIsNotAGameLogLeavesTheScheduleAloneAndTheRunSaysWhatItIs) {
  TempDir dir;
  // Adding a zero byte after each byte of the ASCII log, behind a two-byte mark, makes the
  // little-endian UTF-16 text the expected notice names.
  std::string utf16 = "\xFF\xFE";
  for (char c : GameLog()) utf16 += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;  // after "Could not read <game log>: "
  };
  // The zip notice quotes this path in its unzip command.
  const std::string zip_name = dir.Path("gl2019.zip");
  const Case cases[] = {
      {"gl2019.zip", "PK\x03\x04" + GameLog(),
       "it is a zip archive, not a game log; unpack it first: unzip -p " + zip_name +
           " | velmarro-convert - SCHEDULE"},
      {"GL2019.TXT", "", "it is empty"},
      {"GL2019.TXT", utf16,
       "it is UTF-16 text (little-endian), not a game log: save it as plain text again (CSV)"},
      {"GL2019.TXT", "Date,Number\r\n" + GameLog(),
       "line 1 is not a game: it begins with \"Date,Number\\r\\n\\\"20190328\\\",\\\"0\\\",\\\"Wed\"..."},
  };
  const std::string existing = dir.Path("2019.csv");
  // One row more than any output of the run, so an unchanged file cannot be mistaken for a freshly
  // written one.
  const std::string earlier = std::string(kSchedule) + "4,\"03/30/2019\",0,\"SEA\",\"OAK\",2,0\r\n";
  WriteFile(existing, earlier);
  const std::string new_name = dir.Path("2020.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (": " + c.why));
    const std::string log = dir.Path(c.name);
    WriteFile(log, c.bytes);
    // Each bad log is tried both against a schedule that exists and against a name that does not
    // exist yet.
    for (const std::string& schedule : {existing, new_name}) {
      std::string why = c.why;
      // The zip notice ends with the chosen schedule's path, so the word SCHEDULE in the expected
      // text is replaced by that path; 8 is the word's length.
      if (const auto at = why.find("SCHEDULE"); at != std::string::npos) {
        why.replace(at, 8, schedule);
      }
      ScriptedDialogs dialogs({log}, {schedule});
      EXPECT_EQ(RunScripted(dialogs), (std::vector<std::string>{"Open File", "Save File",
                                                                "Could not read " + log + ": " + why}));
    }
    // Checked after both runs of a case: the old schedule, the absent new name and the log's own
    // bytes are all untouched.
    EXPECT_EQ(ReadFile(existing), earlier);
    EXPECT_FALSE(std::filesystem::exists(new_name));
    EXPECT_EQ(ReadFile(log), c.bytes);
  }
}

// The first line is a game: what follows is converted as it always was,
// lines that are not games included. The first field may begin past the
// first block read.
TEST(ConversionRunTest, LinesFurtherInThatAreNotGamesAreConvertedAsEver) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  struct Case {
    const char* what;
    std::string log;
    std::string schedule;
  };
  const Case cases[] = {
      {"a blank line and a header row", GameLog() + "\r\nDate,0,,V,,,H,,,1,2\r\n",
       std::string(kSchedule) + "5,\"//Date\",0,\"V\",\"H\",2,0\r\n"},
      {"200 blanks before the first field", std::string(200, ' ') + GameLog(), kSchedule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(log, c.log);
    // Any earlier content must be replaced in full.
    WriteFile(schedule, "earlier\r\n");
    ScriptedDialogs dialogs({log}, {schedule});
    EXPECT_EQ(RunScripted(dialogs).back(), "Finished with " + log);
    EXPECT_EQ(ReadFile(schedule), c.schedule);
  }
}

// When the schedule is the log itself, the notice is the in-use one (error 70), and the log keeps
// its bytes.
TEST(ConversionRunTest, TheGameLogChosenAsTheScheduleIsLeftUnchangedAndTheRunSaysSo) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  WriteFile(log, GameLog());
  ScriptedDialogs dialogs({log}, {log});

  EXPECT_EQ(RunScripted(dialogs).back(),
            "Could not write " + log + ": the file is in use or access is denied (error 70); " +
                log + " is left as it was");
  EXPECT_EQ(ReadFile(log), GameLog());
}

// Holds `path` as another program does: opened without sharing.
class HeldFile {
 public:
  // A failed open is reported as a test failure instead of being thrown, so the remaining checks
  // of the test still run.
  explicit HeldFile(const std::string& path) {
    EXPECT_TRUE(platform::OpenForReading(path, &handle_).ok);
  }
  // Copying is deleted below, so each handle is closed exactly once.
  ~HeldFile() { platform::Close(handle_); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  platform::FileHandle handle_ = platform::kNoFile;
};

TEST(ConversionRunTest, AGameLogThatCannotBeOpenedLeavesTheScheduleAloneAndTheRunSaysSo) {
  TempDir dir;
  const std::string held_log = dir.Path("GL2019.TXT");
  WriteFile(held_log, GameLog());
  // Held through a unique_ptr so the test can release the log before reading it back at the end.
  auto holder = std::make_unique<HeldFile>(held_log);
  struct Case {
    const char* name;
    std::string log;
    const char* reason;
  };
  // Each case expects its own reason text and error number in the notice.
  const Case cases[] = {
      {"held by another program", held_log,
       "the file is in use or access is denied (error 70)"},
      {"missing file", dir.Path("GL1999.TXT"), "the file does not exist (error 53)"},
      {"missing folder", dir.Path("no-such-folder/GL2019.TXT"),
       "the folder does not exist (error 76)"},
  };
  const std::string existing = dir.Path("2019.csv");
  const std::string earlier = std::string(kSchedule) +
      "4,\"03/30/2019\",0,\"SEA\",\"OAK\",2,0\r\n";
  WriteFile(existing, earlier);
  const std::string new_name = dir.Path("2020.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& schedule : {existing, new_name}) {
      ScriptedDialogs dialogs({c.log}, {schedule});
      EXPECT_EQ(RunScripted(dialogs),
                (std::vector<std::string>{"Open File", "Save File",
                                          "Could not read " + c.log + ": " + c.reason}));
    }
    EXPECT_EQ(ReadFile(existing), earlier);
    EXPECT_FALSE(std::filesystem::exists(new_name));
  }
  // Releases the hold so that ReadFile can open the log.
  holder.reset();
  EXPECT_EQ(ReadFile(held_log), GameLog());
}

TEST(ConversionRunTest, AGameLogThatAppearsWhileTheScheduleIsChosenIsConvertedAndTheRunFinishes) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("2019.csv");
  // The log does not exist yet when it is chosen.
  ScriptedDialogs dialogs({log}, {schedule});
  // The first open finds nothing; the second, after the schedule is chosen, succeeds.
  dialogs.while_saving = [&] { WriteFile(log, GameLog()); };

  EXPECT_EQ(RunScripted(dialogs),
            (std::vector<std::string>{"Open File", "Save File", "Finished with " + log}));
  EXPECT_EQ(ReadFile(schedule), kSchedule);
}

TEST(ConversionRunTest, AScheduleInAMissingFolderIsReportedAndNothingIsCreated) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  const std::string schedule = dir.Path("no-such-folder/2019.csv");
  WriteFile(log, GameLog());
  ScriptedDialogs dialogs({log}, {schedule});

  EXPECT_EQ(RunScripted(dialogs),
            (std::vector<std::string>{
                "Open File", "Save File",
                "Could not write " + schedule + ": the folder does not exist (error 76); no " +
                    schedule + " was written"}));
  // The run did not create the missing folder, so no schedule could have been written.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(schedule).parent_path()));
  EXPECT_EQ(ReadFile(log), GameLog());
}

#ifndef _WIN32
// The disk fills after `bytes` of the schedule: the file-size limit of a
// process of its own makes every write past it fail as a full disk does.
std::string NoticeWhenTheDiskFillsAfter(rlim_t bytes, const std::string& log,
                                        const std::string& schedule) {
  // The pipe carries the run's last notice from the child process to this one.
  int notice[2];
  if (::pipe(notice) != 0) return "no pipe";
  const pid_t child = ::fork();
  // Child: limits its own file size, runs the conversion, and writes the notice into the pipe.
  if (child == 0) {
    ::close(notice[0]);
    struct rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    // If the limit cannot be set, the exit status of 1 makes the parent report a failed run.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(1);
    ScriptedDialogs dialogs({log}, {schedule});
    const std::string last = RunScripted(dialogs).back();
    // True only if the whole notice went into the pipe in one write.
    const bool told = ::write(notice[1], last.data(), last.size()) ==
                      static_cast<ssize_t>(last.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(notice[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file, since the notice may arrive in more than one piece.
  for (ssize_t count; (count = ::read(notice[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(notice[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The notice counts only if the child exited normally with status 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the run did not end well";
}

TEST(ConversionRunTest, AFullDiskLeavesAnExistingScheduleAsItWasAndCreatesNoNewOne) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  WriteFile(log, GameLog());
  const std::string existing = dir.Path("2019.csv");
  const std::string earlier = "earlier schedule\r\n";
  WriteFile(existing, earlier);
  const std::string new_name = dir.Path("2020.csv");
  // The notice names the schedule twice, around this text: first as the file it could not write,
  // then as left as it was or as not written.
  const std::string full = ": the disk is full (error 61); ";
  // Nothing fits; the disk fills inside the second row.
  for (rlim_t bytes : {rlim_t{0}, rlim_t{40}}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(NoticeWhenTheDiskFillsAfter(bytes, log, existing),
              "Could not write " + existing + full + existing + " is left as it was");
    EXPECT_EQ(ReadFile(existing), earlier);
    EXPECT_EQ(NoticeWhenTheDiskFillsAfter(bytes, log, new_name),
              "Could not write " + new_name + full + "no " + new_name + " was written");
    // No other file, such as a partly written new schedule, is left in the folder.
    EXPECT_EQ(NamesIn(dir.Path("")), (std::set<std::string>{"2019.csv", "GL2019.TXT"}));
  }
  EXPECT_EQ(ReadFile(log), GameLog());
}

// The schedule is written through the link into kept.csv, and link.csv stays a link.
TEST(ConversionRunTest, AScheduleThatIsALinkIsReplacedAtItsEnd) {
  TempDir dir;
  const std::string log = dir.Path("GL2019.TXT");
  WriteFile(log, GameLog());
  WriteFile(dir.Path("kept.csv"), "earlier\r\n");
  std::filesystem::create_symlink("kept.csv", dir.Path("link.csv"));
  ScriptedDialogs dialogs({log}, {dir.Path("link.csv")});

  EXPECT_EQ(RunScripted(dialogs).back(), "Finished with " + log);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.csv")));
  EXPECT_EQ(ReadFile(dir.Path("kept.csv")), kSchedule);
  EXPECT_EQ(NamesIn(dir.Path("")),
            (std::set<std::string>{"GL2019.TXT", "kept.csv", "link.csv"}));
}
#endif  // _WIN32

}  // namespace
}  // namespace velmarro
