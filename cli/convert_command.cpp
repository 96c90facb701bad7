#include "cli/convert_command.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "cli/command_line.h"
#include "cli/jobs_in_order.h"
#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/platform/file_layer.h"

#ifndef VELMARRO_VERSION
#define VELMARRO_VERSION "unknown"
#endif

namespace velmarro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "velmarro-convert";

// Batches are read and written in large blocks: a few system calls per
// season instead of one per 128 bytes read and one per piece written. Blocks
// from 64 KiB to 1 MiB convert the whole history alike; on one season the
// smallest of them is fastest, as it touches the least memory.
constexpr std::uint32_t kReadBlockBytes = 64 * 1024;
constexpr std::size_t kWriteBufferBytes = 64 * 1024;

std::string GameLogName(const std::string& game_log) {
  return IsStandardStream(game_log) ? "standard input" : game_log;
}

std::string ScheduleName(const std::string& schedule) {
  return IsStandardStream(schedule) ? "standard output" : schedule;
}

// How the stderr line names the seasons asked for.
std::string SeasonsText(SeasonRange seasons) {
  if (seasons.first == seasons.last) return "season " + std::to_string(seasons.first);
  return "seasons " + std::to_string(seasons.first) + "-" + std::to_string(seasons.last);
}

fs::path Resolved(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? fs::path(path).lexically_normal() : resolved;
}

// Where each job's files lie, worked out once: resolving a path costs system
// calls, and every schedule is compared with every game log.
struct ResolvedJob {
  fs::path game_log;
  fs::path schedule;
};

std::vector<ResolvedJob> ResolveJobs(const CommandPlan& plan) {
  std::vector<ResolvedJob> resolved;
  for (const ConversionJob& job : plan.jobs) {
    resolved.push_back({Resolved(job.game_log), Resolved(job.schedule)});
  }
  return resolved;
}

// Why job `index` must not write its schedule, if it must not: the schedule
// would be one of the game logs, or another job's schedule. Two names name
// one file when they lead to the same place, or when the schedule exists and
// is that file under another name (a hard link). Standard input and output
// have no name to compare: a disk file behind one of them is held while it
// is open, so it cannot be opened by name as the other file.
std::optional<std::string> RefusalOf(const CommandPlan& plan,
                                     const std::vector<ResolvedJob>& resolved, std::size_t index) {
  const ConversionJob& job = plan.jobs[index];
  if (IsStandardStream(job.schedule)) return std::nullopt;
  std::error_code error;
  const bool schedule_exists = fs::exists(job.schedule, error);
  auto names_the_schedule = [&](const std::string& other, const fs::path& other_resolved) {
    if (IsStandardStream(other)) return false;
    if (resolved[index].schedule == other_resolved) return true;
    std::error_code unknown;
    return schedule_exists && fs::equivalent(job.schedule, other, unknown);
  };
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
    if (names_the_schedule(plan.jobs[i].game_log, resolved[i].game_log)) {
      return "it is one of the game logs to convert";
    }
  }
  for (std::size_t i = 0; i < index; ++i) {
    if (names_the_schedule(plan.jobs[i].schedule, resolved[i].schedule)) {
      return "the schedule of " + GameLogName(plan.jobs[i].game_log) + " goes there too";
    }
  }
  return std::nullopt;
}

void Say(std::ostream& err, const std::string& message) { err << message + '\n'; }

void SayCannot(std::ostream& err, const char* verb, const std::string& path, int code) {
  Say(err, std::string(kProgram) + ": cannot " + FailureDetail(verb, path, code));
}

bool Convert(const ConversionJob& job, std::optional<SeasonRange> seasons, std::ostream& err) {
  const std::string game_log = GameLogName(job.game_log);
  const std::string schedule = ScheduleName(job.schedule);
  ErrorState errors;
  GameLogReader reader(errors, kReadBlockBytes);
  // The schedule is not touched when the game log cannot be read.
  if (int code = reader.Open(job.game_log); code != 0) {
    SayCannot(err, "read", game_log, code);
    return false;
  }
  ScheduleWriter writer(errors, kWriteBufferBytes);
  if (int code = writer.Open(job.schedule); code != 0) {
    SayCannot(err, "write", schedule, code);
    return false;
  }
  const ConversionCounts counts = ConvertGames(reader, writer, seasons);
  reader.Close();
  writer.Close();

  std::string summary = game_log + ": " + std::to_string(counts.games) + " games read, " +
                        std::to_string(counts.rows) + " rows written to " + schedule + ", " +
                        std::to_string(counts.ties()) + " ties left out";
  if (seasons) {
    summary +=
        ", " + std::to_string(counts.outside_seasons) + " games outside " + SeasonsText(*seasons);
  }
  Say(err, summary);
  if (std::optional<int> code = errors.FailureOf(RunFile::kGameLog)) {
    SayCannot(err, "read", game_log, *code);
    return false;
  }
  if (std::optional<int> code = errors.FailureOf(RunFile::kSchedule)) {
    SayCannot(err, "write", schedule, *code);
    return false;
  }
  return true;
}

// What one game log's conversion said, and whether it succeeded.
struct JobOutcome {
  std::string lines;
  bool converted = false;
  bool out_of_memory = false;
};

JobOutcome RunJob(const CommandPlan& plan, const std::vector<ResolvedJob>& resolved,
                  std::size_t index) {
  JobOutcome outcome;
  try {
    std::ostringstream lines;
    const ConversionJob& job = plan.jobs[index];
    if (std::optional<std::string> refusal = RefusalOf(plan, resolved, index)) {
      Say(lines, std::string(kProgram) + ": will not write " + ScheduleName(job.schedule) + ": " +
                     *refusal);
    } else {
      outcome.converted = Convert(job, plan.seasons, lines);
    }
    outcome.lines = std::move(lines).str();
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  }
  return outcome;
}

int RunPlannedConversions(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  CommandPlan plan;
  if (std::optional<std::string> problem = ParseConvertArguments(args, plan)) {
    Say(err, std::string(kProgram) + ": " + *problem + "\nTry 'velmarro-convert --help' for more.");
    return kExitUsage;
  }
  if (plan.help) {
    out << kConvertCommandUsage;
    return kExitConverted;
  }
  if (plan.version) {
    out << kProgram << ' ' << VELMARRO_VERSION << '\n';
    return kExitConverted;
  }
  const std::vector<ResolvedJob> resolved = ResolveJobs(plan);
  bool all_converted = true;
  // Game logs are converted side by side, one per core; what each one says
  // goes out whole and in the order they were named.
  RunJobsInOrder<JobOutcome>(
      plan.jobs.size(), std::max(1u, std::thread::hardware_concurrency()),
      [&](std::size_t index) { return RunJob(plan, resolved, index); },
      [&](JobOutcome& outcome) {
        if (outcome.out_of_memory) {
          err << kConvertOutOfMemoryMessage;
        } else {
          err << outcome.lines;
        }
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
