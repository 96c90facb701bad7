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
constexpr const char* kOutOfMemoryMessage = "velmarro-convert: out of memory (error 7)\n";

// Batches are read and written in large blocks: a few system calls per
// season instead of one per 128 bytes read and one per piece written.
constexpr std::uint32_t kReadBlockBytes = 128 * 1024;
constexpr std::size_t kWriteBufferBytes = 64 * 1024;

constexpr std::string_view kUsage =
    "Usage: velmarro-convert GAMELOG [SCHEDULE]\n"
    "       velmarro-convert -o DIR GAMELOG...\n"
    "Turns Retrosheet game logs, as played or as scheduled, into DMB schedule\n"
    "files: one line for every game that was not a tie.\n"
    "\n"
    "  GAMELOG          a Retrosheet game log, such as GL2019.TXT, or a\n"
    "                   schedule such as 2019SKED.TXT; - reads standard input\n"
    "  SCHEDULE         the schedule file to write; by default GAMELOG's name\n"
    "                   with the extension .csv, beside it; - writes standard\n"
    "                   output (standard input needs a SCHEDULE named)\n"
    "  -o DIR           write each game log's schedule into DIR, named after it\n"
    "  --season YEARS   keep only the games of YEARS, a year such as 1995 or a\n"
    "                   range such as 1903-1910; the others are not numbered\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "An existing schedule file is replaced. A game log is never written over.\n"
    "Exit status: 0 when every game log was converted, 1 when any failed,\n"
    "2 on a usage error.\n";

struct Job {
  std::string game_log;
  std::string schedule;
};

struct Plan {
  std::vector<Job> jobs;
  std::optional<SeasonRange> seasons;
  bool help = false;
  bool version = false;
};

bool IsStandardStream(const std::string& name) { return name == platform::kStandardStreamName; }

std::string GameLogName(const std::string& game_log) {
  return IsStandardStream(game_log) ? "standard input" : game_log;
}

std::string ScheduleName(const std::string& schedule) {
  return IsStandardStream(schedule) ? "standard output" : schedule;
}

// Reads YEAR or FIRST-LAST into `seasons`; a usage error comes back as its
// message.
std::optional<std::string> ParseSeasons(std::string_view text,
                                       std::optional<SeasonRange>& seasons) {
  const std::size_t dash = text.find('-');
  const std::optional<int> first = FourDigitYear(text.substr(0, dash));
  const std::optional<int> last =
      dash == std::string_view::npos ? first : FourDigitYear(text.substr(dash + 1));
  if (!first || !last) {
    return "--season needs a year of four digits or a range FIRST-LAST, not '" +
           std::string(text) + "'";
  }
  if (*first > *last) return "--season " + std::string(text) + " ends before it begins";
  seasons = SeasonRange{*first, *last};
  return std::nullopt;
}

// How the stderr line names the seasons asked for.
std::string SeasonsText(SeasonRange seasons) {
  if (seasons.first == seasons.last) return "season " + std::to_string(seasons.first);
  return "seasons " + std::to_string(seasons.first) + "-" + std::to_string(seasons.last);
}

// The schedule for `game_log` when none is named: its name with .csv, in
// `folder` when one is given, else beside it.
std::string ScheduleNameFor(const std::string& game_log, const std::optional<std::string>& folder) {
  fs::path name = fs::path(game_log).filename();
  name.replace_extension(".csv");
  if (folder) return (fs::path(*folder) / name).string();
  return (fs::path(game_log).parent_path() / name).string();
}

// Parses the arguments; a usage error comes back as its message.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, Plan& plan) {
  std::optional<std::string> folder;
  std::vector<std::string> names;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      plan.help = true;
      return std::nullopt;
    } else if (arg == "--version") {
      plan.version = true;
      return std::nullopt;
    } else if (arg == "-o") {
      if (i + 1 == args.size()) return "option -o needs a folder";
      if (folder) return "option -o is given twice";
      folder = args[++i];
    } else if (arg == "--season" || arg.starts_with("--season=")) {
      if (plan.seasons) return "option --season is given twice";
      if (arg == "--season" && i + 1 == args.size()) return "option --season needs YEARS";
      const std::string years = arg == "--season" ? args[++i] : arg.substr(arg.find('=') + 1);
      if (std::optional<std::string> problem = ParseSeasons(years, plan.seasons)) return problem;
    } else {
      return "unknown option " + arg;
    }
  }
  if (names.empty()) return "no game log named";
  const bool reads_standard_input =
      std::find_if(names.begin(), names.end(), IsStandardStream) != names.end();
  if (folder && reads_standard_input) {
    return "standard input (-) has no name to give its schedule in -o DIR: "
           "name the SCHEDULE instead";
  }
  if (names.size() == 1 && reads_standard_input) {
    return "standard input (-) needs a SCHEDULE: a file, or - for standard output";
  }
  if (folder) {
    for (const std::string& name : names) plan.jobs.push_back({name, ScheduleNameFor(name, folder)});
  } else if (names.size() == 1) {
    plan.jobs.push_back({names[0], ScheduleNameFor(names[0], folder)});
  } else if (names.size() == 2) {
    plan.jobs.push_back({names[0], names[1]});
  } else {
    return "several game logs need -o DIR";
  }
  return std::nullopt;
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

std::vector<ResolvedJob> ResolveJobs(const Plan& plan) {
  std::vector<ResolvedJob> resolved;
  for (const Job& job : plan.jobs) resolved.push_back({Resolved(job.game_log), Resolved(job.schedule)});
  return resolved;
}

// Why job `index` must not write its schedule, if it must not: the schedule
// would be one of the game logs, or another job's schedule. Two names name
// one file when they lead to the same place, or when the schedule exists and
// is that file under another name (a hard link). Standard input and output
// have no name to compare: a disk file behind one of them is held while it
// is open, so it cannot be opened by name as the other file.
std::optional<std::string> RefusalOf(const Plan& plan, const std::vector<ResolvedJob>& resolved,
                                     std::size_t index) {
  const Job& job = plan.jobs[index];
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

bool Convert(const Job& job, std::optional<SeasonRange> seasons, std::ostream& err) {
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
    summary += ", " + std::to_string(counts.outside_seasons) + " games outside " +
               SeasonsText(*seasons);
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

JobOutcome RunJob(const Plan& plan, const std::vector<ResolvedJob>& resolved, std::size_t index) {
  JobOutcome outcome;
  try {
    std::ostringstream lines;
    const Job& job = plan.jobs[index];
    if (std::optional<std::string> refusal = RefusalOf(plan, resolved, index)) {
      Say(lines, std::string(kProgram) + ": will not write " + ScheduleName(job.schedule) + ": " +
                     *refusal);
    } else {
      outcome.converted = Convert(job, plan.seasons, lines);
    }
    outcome.lines = std::move(lines).str();
  } catch (const std::bad_alloc&) {
    outcome.converted = false;
    outcome.out_of_memory = true;
  }
  return outcome;
}

int RunPlannedConversions(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  Plan plan;
  if (std::optional<std::string> problem = ParseArguments(args, plan)) {
    Say(err, std::string(kProgram) + ": " + *problem + "\nTry 'velmarro-convert --help' for more.");
    return kExitUsage;
  }
  if (plan.help) {
    out << kUsage;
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
        // Words that need no memory of their own when memory ran out.
        if (outcome.out_of_memory) {
          err << kOutOfMemoryMessage;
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
    err << kOutOfMemoryMessage;
    return kExitSomeFailed;
  }
}

}  // namespace velmarro
