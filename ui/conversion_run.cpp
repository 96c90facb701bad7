#include "ui/conversion_run.h"

#include <new>
#include <optional>
#include <string>

#include "core/device_refusal.h"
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

// Why a file of the run is not read or written at all, in the notice's words.
struct Refusals {
  std::optional<std::string> game_log;  // not a game log, or a device's name
  std::optional<std::string> schedule;  // a device's name
};

// What failed first, or "Finished with <game log>". When the schedule was
// to be replaced whole or could not be opened at all (`replaced_existing`
// says whether one was there), a failure also says what became of it.
//   Could not read GL2019.TXT: the file does not exist (error 53)
//   Could not write 2019.csv: the disk is full (error 61); 2019.csv is left as it was
//   Could not read gl2019.zip: it is a zip archive, ...
//   Could not write C:\AUX.csv: AUX is a device name on Windows
std::string LastNotice(const ErrorState& errors, const Refusals& refusals,
                       const std::string& input, const std::string& output,
                       std::optional<bool> replaced_existing) {
  std::string notice;
  if (std::optional<int> code = errors.FailureOf(RunFile::kGameLog)) {
    notice = FailureNotice(input, "read", *code);
  } else if (refusals.game_log) {
    return "Could not read " + input + ": " + *refusals.game_log;
  } else if (refusals.schedule) {
    return "Could not write " + output + ": " + *refusals.schedule;
  } else if (std::optional<int> code = errors.FailureOf(RunFile::kSchedule)) {
    notice = FailureNotice(output, "write", *code);
  } else {
    return "Finished with " + input;
  }
  if (replaced_existing) notice += "; " + ScheduleLeftDetail(output, *replaced_existing);
  return notice;
}

// Whether `path` leads to a file that is there already.
bool IsExistingFile(const std::string& path) {
  const platform::Identification identification = platform::IdentifyFile(path);
  return identification.kind == platform::Identification::Kind::kFile &&
         identification.identity.name.empty();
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
  Refusals refusals;
  // A device's name is never opened: a port or the console may never answer.
  refusals.game_log = DeviceRefusal(input);
  // The game log is held from here on, also while the schedule is chosen.
  if (!refusals.game_log) reader.Open(input);
  const std::string output =
      ChooseUntilGiven(dialogs, &RunDialogs::ChooseOutputFile, kNoFilenameGiven);
  dialogs.RepaintMainWindow();
  // Normally the game log is open already and this changes nothing; after a
  // failed first open it is a fresh attempt.
  if (!refusals.game_log && reader.Open(input) == 0) errors.ForgetFailures(RunFile::kGameLog);
  // A game log that could not be opened, a file that is not one, or a
  // schedule named for a device leaves the schedule alone: an existing one
  // keeps its bytes and a new name is not created.
  if (reader.IsOpen()) refusals.game_log = CheckFirstLine(reader, input, output);
  refusals.schedule = ScheduleDeviceRefusal(output);
  std::optional<bool> replaced_existing;
  const bool game_log_opened = reader.IsOpen() && !refusals.game_log && !refusals.schedule &&
                               !errors.FailureOf(RunFile::kGameLog);
  if (game_log_opened && IsGameLogInOtherCase(input, output)) {
    // As when it is chosen under its own name: the game log is in use.
    errors.Record(RunFile::kSchedule, kCodeAccessDenied);
    replaced_existing = true;
  } else if (game_log_opened) {
    if (writer.Open(output) != 0) {
      // Nothing was begun: a schedule that was there is as it was.
      if (!platform::NamesStream(output)) replaced_existing = IsExistingFile(output);
    } else if (writer.ReplacesWhole()) {
      replaced_existing = writer.ReplacesExisting();
    }
    ConvertGames(reader, writer);
  }
  reader.Close();
  writer.Close();
  dialogs.ShowNotice(LastNotice(errors, refusals, input, output, replaced_existing));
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
