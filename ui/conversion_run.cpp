#include "ui/conversion_run.h"

#include <new>
#include <optional>
#include <string>

#include "core/error_codes.h"
#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_reader.h"
#include "core/game_log_start.h"
#include "core/platform/file_layer.h"
#include "core/schedule_writer.h"

namespace velmarro {
namespace {

// The fixed notices, formed when the program starts so that showing one
// needs no memory.
const std::string kNoFileSelected = "No file selected!";
const std::string kNoFilenameGiven = "No filename provided or selected!";
const std::string kOutOfMemoryNotice = "Could not finish: out of memory (error 7)";

// Asks with `choose` until a path comes back, showing `notice` after each
// cancel.
std::string ChooseUntilGiven(RunDialogs& dialogs, std::string (RunDialogs::*choose)(),
                             const std::string& notice) {
  for (;;) {
    std::string path = (dialogs.*choose)();
    if (!path.empty()) return path;
    dialogs.ShowNotice(notice);
  }
}

// Could not write /home/ana/dmb/2019.csv: the folder does not exist (error 76)
std::string FailureNotice(const std::string& path, const char* verb, int code) {
  return "Could not " + FailureDetail(verb, path, code);
}

// What failed first, or "Finished with <game log>". When the schedule was
// to be replaced whole (`replaced_existing` says whether one was there), a
// failure also says what became of it.
//   Could not read GL2019.TXT: the file does not exist (error 53)
//   Could not write 2019.csv: the disk is full (error 61); 2019.csv is left as it was
//   Could not read gl2019.zip: it is a zip archive, ...
std::string LastNotice(const ErrorState& errors, const std::optional<std::string>& not_a_game_log,
                       const std::string& input, const std::string& output,
                       std::optional<bool> replaced_existing) {
  std::string notice;
  if (std::optional<int> code = errors.FailureOf(RunFile::kGameLog)) {
    notice = FailureNotice(input, "read", *code);
  } else if (not_a_game_log) {
    return "Could not read " + input + ": " + *not_a_game_log;
  } else if (std::optional<int> code = errors.FailureOf(RunFile::kSchedule)) {
    notice = FailureNotice(output, "write", *code);
  } else {
    return "Finished with " + input;
  }
  if (replaced_existing) notice += "; " + ScheduleLeftDetail(output, *replaced_existing);
  return notice;
}

// Whether the schedule chosen is the game log under another case of its
// name or its folders' names, on a disk that ignores case. Holding the game
// log keeps its own name from being written; but a FUSE file system
// (exfat-fuse, fusefat) may number one file anew for each spelling of its
// path, and the other spelling would replace the game log with its schedule.
bool IsGameLogInOtherCase(const std::string& input, const std::string& output) {
  return input != output && platform::CaseKey(input) == platform::CaseKey(output) &&
         platform::OneFileUnderBothNames(input, output);
}

// One run: both choosers, the conversion, the last notice.
void ConvertChosenFiles(RunDialogs& dialogs, ErrorState& errors) {
  GameLogReader reader(errors);
  // The schedule is written beside its place, unbuffered, and takes it only
  // once the whole run succeeded: a failure leaves an existing one as it was.
  ScheduleWriter writer(errors, 0, SchedulePlacement::kReplaceWhole);

  const std::string input =
      ChooseUntilGiven(dialogs, &RunDialogs::ChooseInputFile, kNoFileSelected);
  // The game log is held from here on, also while the schedule is chosen.
  reader.Open(input);
  const std::string output =
      ChooseUntilGiven(dialogs, &RunDialogs::ChooseOutputFile, kNoFilenameGiven);
  dialogs.RepaintMainWindow();
  // Normally the game log is open already and this changes nothing; after a
  // failed first open it is a fresh attempt.
  if (reader.Open(input) == 0) errors.ForgetFailures(RunFile::kGameLog);
  // A game log that could not be opened, or a file that is not one, leaves
  // the schedule alone: an existing one keeps its bytes and a new name is
  // not created.
  std::optional<std::string> not_a_game_log;
  if (reader.IsOpen()) not_a_game_log = CheckFirstLine(reader, input, output);
  std::optional<bool> replaced_existing;
  const bool game_log_opened =
      reader.IsOpen() && !not_a_game_log && !errors.FailureOf(RunFile::kGameLog);
  if (game_log_opened && IsGameLogInOtherCase(input, output)) {
    // As when it is chosen under its own name: the game log is in use.
    errors.Record(RunFile::kSchedule, kCodeAccessDenied);
    replaced_existing = true;
  } else if (game_log_opened) {
    writer.Open(output);
    if (writer.ReplacesWhole()) replaced_existing = writer.ReplacesExisting();
    ConvertGames(reader, writer);
  }
  reader.Close();
  writer.Close();
  dialogs.ShowNotice(LastNotice(errors, not_a_game_log, input, output, replaced_existing));
}

}  // namespace

void ConversionRun(RunDialogs& dialogs) {
  ErrorState errors;
  try {
    ConvertChosenFiles(dialogs, errors);
  } catch (const std::bad_alloc&) {
    // Out of memory where no file operation records it (forming the last
    // notice, or in a chooser of the front end); the files are closed by now.
    errors.Record(RunFile::kSchedule, kCodeOutOfMemory);
    dialogs.ShowNotice(kOutOfMemoryNotice);
  }
}

}  // namespace velmarro
