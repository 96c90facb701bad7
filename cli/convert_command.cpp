#include "cli/convert_command.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "cli/command_line.h"
#include "cli/job_plan.h"
#include "cli/jobs_in_order.h"
#include "core/error_codes.h"
#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_start.h"
#include "core/platform/file_layer.h"
#include "core/windows_error_codes.h"

#ifndef VELMARRO_VERSION
#define VELMARRO_VERSION "unknown"
#endif

namespace velmarro {
namespace {

constexpr std::string_view kProgram = "velmarro-convert";

// Batches are read and written in large blocks: a few system calls per
// season instead of one per 128 bytes read and one per piece written. Blocks
// from 64 KiB to 1 MiB convert the whole history alike; on one season the
// smallest of them is fastest, as it touches the least memory.
constexpr std::uint32_t kReadBlockBytes = 64 * 1024;
constexpr std::size_t kWriteBufferBytes = 64 * 1024;

// The files one job has open at most: the game log, the schedule held while
// its new file is made, the new file and a second handle that holds its
// lock, and one to spare for a step that opens a folder.
constexpr std::size_t kFilesPerJob = 5;

// How the stderr line names the seasons asked for, years of four digits.
std::string SeasonsText(SeasonRange seasons) {
  char text[32];
  if (seasons.first == seasons.last) {
    std::snprintf(text, sizeof text, "season %04d", seasons.first);
  } else {
    std::snprintf(text, sizeof text, "seasons %04d-%04d", seasons.first, seasons.last);
  }
  return text;
}

void Say(std::ostream& err, const std::string& message) { err << message + '\n'; }

// "1 game read", "2 games read": `one` and `many` follow the number.
std::string Counted(std::uint64_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

// Names the first lines that are not games, each with why, then how many
// more there were.
void SayLinesNotGames(std::ostream& err, const std::string& game_log,
                      const ConversionCounts& counts) {
  for (const LineNotAGame& line : counts.first_not_games) {
    const std::string why = line.first_field.empty()
                                ? "its first field is empty"
                                : "its first field is " + line.first_field + ", not a date (yyyymmdd)";
    Say(err, game_log + ": line " + std::to_string(line.number) + " is not a game: " + why +
                 (line.written ? "; a row was written for it" : "; no row was written for it"));
  }
  if (counts.not_games > counts.first_not_games.size()) {
    Say(err, game_log + ": and " +
                 Counted(counts.not_games - counts.first_not_games.size(),
                         "more line that is not a game", "more lines that are not games"));
  }
}

// velmarro-convert: cannot write 2019.csv: the disk is full (error 61)
void SayCannot(std::ostream& err, const char* verb, const std::string& path, int code,
               const char* words) {
  Say(err, std::string(kProgram) + ": cannot " + FailureDetail(verb, path, code, words));
}

// What a failed job did to a schedule that is a file of its own (not a
// stream): nothing, as it is replaced only once whole.
//   velmarro-convert: 2019.csv is left as it was
//   velmarro-convert: no 2019.csv was written
void SayScheduleUntouched(std::ostream& err, const std::string& schedule, bool existed) {
  Say(err, std::string(kProgram) + ": " + ScheduleLeftDetail(schedule, existed));
}

bool Convert(const ConversionJob& job, const JobPlan& job_plan, std::optional<SeasonRange> seasons,
             std::ostream& err) {
  const std::string game_log = GameLogName(job.game_log);
  const std::string schedule = ScheduleName(job.schedule);
  ErrorState errors;
  // Other runs may read the game log at the same time; a writer may not.
  GameLogReader reader(errors, kReadBlockBytes, platform::ReadSharing::kWithReaders);
  // The schedule is not touched when the game log cannot be read.
  // A job that fails before its schedule is open leaves a file untouched;
  // a stream is no file to speak of.
  const auto say_schedule_untouched = [&] {
    if (!IsStandardStream(job.schedule) && !platform::NamesStream(job.schedule)) {
      SayScheduleUntouched(err, schedule, job_plan.schedule_exists);
    }
  };
  if (int code = reader.Open(job.game_log); code != 0) {
    SayCannot(err, "read", game_log, code, errors.WordsOf(RunFile::kGameLog));
    say_schedule_untouched();
    return false;
  }
  // Nor when the file is not a game log.
  const std::optional<std::string> not_a_game_log =
      CheckFirstLine(reader, job.game_log, job.schedule);
  if (std::optional<int> code = errors.FailureOf(RunFile::kGameLog)) {
    SayCannot(err, "read", game_log, *code, errors.WordsOf(RunFile::kGameLog));
    say_schedule_untouched();
    return false;
  }
  if (not_a_game_log) {
    // velmarro-convert: cannot read gl2019.zip: it is a zip archive, ...
    Say(err, std::string(kProgram) + ": cannot read " + game_log + ": " + *not_a_game_log);
    say_schedule_untouched();
    return false;
  }
  ScheduleWriter writer(errors, kWriteBufferBytes, SchedulePlacement::kReplaceWhole);
  if (int code = writer.Open(job.schedule); code != 0) {
    SayCannot(err, "write", schedule, code, errors.WordsOf(RunFile::kSchedule));
    say_schedule_untouched();
    return false;
  }
  const bool replaces = writer.ReplacesWhole();
  const ConversionCounts counts = ConvertGames(reader, writer, seasons);
  reader.Close();
  writer.Close();

  const std::optional<int> read_failure = errors.FailureOf(RunFile::kGameLog);
  const std::optional<int> write_failure = errors.FailureOf(RunFile::kSchedule);
  if (read_failure) {
    SayCannot(err, "read", game_log, *read_failure, errors.WordsOf(RunFile::kGameLog));
  }
  if (write_failure) {
    SayCannot(err, "write", schedule, *write_failure, errors.WordsOf(RunFile::kSchedule));
  }
  if (read_failure || write_failure) {
    if (replaces) SayScheduleUntouched(err, schedule, job_plan.schedule_exists);
    return false;
  }
  // GL2019.TXT: 2431 games read, 2430 rows written to GL2019.csv, 1 tie left out
  // (with --season 1903-1910: ", 0 games outside seasons 1903-1910"; with
  // lines that are not games: ", 2 lines that are not games")
  SayLinesNotGames(err, game_log, counts);
  std::string summary = game_log + ": " + Counted(counts.games(), "game read", "games read") +
                        ", " + Counted(counts.rows, "row", "rows") + " written to " + schedule +
                        ", " + Counted(counts.ties, "tie left out", "ties left out");
  if (seasons) {
    summary += ", " + Counted(counts.outside_seasons, "game", "games") + " outside " +
               SeasonsText(*seasons);
  }
  if (counts.not_games > 0) {
    summary += ", " + Counted(counts.not_games, "line that is not a game",
                              "lines that are not games");
  }
  Say(err, summary);
  return true;
}

// How many game logs are converted side by side: as many as -j asks, by
// default two per core, so that a job that waits for its schedule to reach
// the disk leaves its core to the other; fewer when the files the process
// may still open would not do for that many. A low limit slows a run down,
// and fails no job.
unsigned JobsAtOnce(std::optional<unsigned> asked) {
  const unsigned wanted =
      asked.value_or(2 * std::max(1u, std::thread::hardware_concurrency()));
  const std::size_t files = platform::FilesLeftToOpen() / kFilesPerJob;
  return static_cast<unsigned>(std::clamp<std::size_t>(files, 1, wanted));
}

// What one game log's conversion said, and whether it succeeded.
struct JobOutcome {
  std::string lines;
  bool converted = false;
  bool out_of_memory = false;
};

JobOutcome RunJob(const CommandPlan& plan, const std::vector<JobPlan>& job_plans,
                  std::size_t index) {
  JobOutcome outcome;
  try {
    std::ostringstream lines;
    const ConversionJob& job = plan.jobs[index];
    const JobPlan& job_plan = job_plans[index];
    // A device name and a name read twice are refused in PlanJobs
    // (cli/job_plan.cpp), what is read once is decided in IdentifyReadOnce
    // (core/platform/posix_stream_names.cpp):
    //   velmarro-convert: will not read COM1: COM1 is a device name on Windows
    //   velmarro-convert: will not read /dev/fd/0: it can be read only once,
    //   and /dev/stdin reads it
    //   velmarro-convert: will not write GL2019.TXT: it is one of the game
    //   logs to convert
    if (job_plan.game_log_refusal) {
      Say(lines, std::string(kProgram) + ": will not read " + GameLogName(job.game_log) + ": " +
                     *job_plan.game_log_refusal);
    } else if (job_plan.reads_stream_of) {
      Say(lines, std::string(kProgram) + ": will not read " + GameLogName(job.game_log) +
                     ": it can be read only once, and " +
                     GameLogName(plan.jobs[*job_plan.reads_stream_of].game_log) + " reads it");
    } else if (job_plan.refusal) {
      Say(lines, std::string(kProgram) + ": will not write " + ScheduleName(job.schedule) + ": " +
                     *job_plan.refusal);
    } else {
      outcome.converted = Convert(job, job_plan, plan.seasons, lines);
    }
    outcome.lines = std::move(lines).str();
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  }
  return outcome;
}

// Help and version go to standard output; one that cannot take them (full,
// or closed) is a failure like any other.
int Show(std::string_view text, std::ostream& out, std::ostream& err) {
  out << text;
  out.flush();
  if (out) return kExitConverted;
  Say(err, std::string(kProgram) + ": cannot write to standard output");
  return kExitSomeFailed;
}

int RunPlannedConversions(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  CommandPlan plan;
  if (std::optional<std::string> problem = ParseConvertArguments(args, plan)) {
    // velmarro-convert: option -o needs a folder
    // Try 'velmarro-convert --help' for more.
    Say(err, std::string(kProgram) + ": " + *problem + "\nTry 'velmarro-convert --help' for more.");
    return kExitUsage;
  }
  if (plan.help) return Show(kConvertCommandUsage, out, err);
  if (plan.version) return Show(std::string(kProgram) + " " + VELMARRO_VERSION + "\n", out, err);
  if (plan.folder) {
    if (std::optional<std::string> refusal = FolderRefusal(*plan.folder)) {
      Say(err, std::string(kProgram) + ": will not make the folder " + *plan.folder + ": " +
                   *refusal);
      return kExitSomeFailed;
    }
    const platform::FileStatus made = platform::MakeFolders(*plan.folder);
    if (!made.ok) {
      SayCannot(err, "make the folder", *plan.folder, CodeOfWindowsError(made.error),
                WordsOfWindowsError(made.error));
      return kExitSomeFailed;
    }
  }
  // Every job is settled before the first one starts, so that what a run
  // does depends on its names and files, never on which job comes first.
  const std::vector<JobPlan> job_plans = PlanJobs(plan.jobs);
  bool all_converted = true;
  // What each one says goes out whole and in the order they were named.
  RunJobsInOrder<JobOutcome>(
      plan.jobs.size(), JobsAtOnce(plan.jobs_at_once),
      [&](std::size_t index) { return RunJob(plan, job_plans, index); },
      [&](JobOutcome& outcome) {
        if (outcome.out_of_memory) {
          err << kConvertOutOfMemoryMessage;
        } else {
          err << outcome.lines;
        }
        // A reader of standard error that went away stops no job.
        err.clear();
        all_converted = outcome.converted && all_converted;
      });
  return all_converted ? kExitConverted : kExitSomeFailed;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return RunPlannedConversions(args, out, err);
  } catch (const std::bad_alloc&) {
    err << kConvertOutOfMemoryMessage;
    return kExitSomeFailed;
  }
}

}  // namespace velmarro
