/*
 * Turns velmarro-convert's arguments into a CommandPlan, and supplies its usage text and the names
 * shown for standard streams. ParseConvertArguments walks the arguments once: options go to small
 * parsers that fill plan fields or return a message, and everything else is collected as names. It
 * then checks the rules for standard streams and turns the names into jobs, using ScheduleNameFor
 * for schedules that are not named. A returned string is a usage error and may leave the plan
 * partly filled. Nothing returned means the plan is ready, or that help or the version was asked
 * for.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <filesystem>

#include "core/platform/file_names.h"

namespace velmarro {
namespace {

namespace fs = std::filesystem;

// Reads YEAR or FIRST-LAST into `seasons`; a usage error comes back as its
// message.
std::optional<std::string> ParseSeasons(std::string_view text,
                                        std::optional<SeasonRange>& seasons) {
  // Without a dash, substr(0, npos) is the whole text and the last year equals the first.
  // "1903-1910" gives 1903 and 1910, and "1995" gives 1995 twice.
  const std::size_t dash = text.find('-');
  const std::optional<int> first = FourDigitYear(text.substr(0, dash));
  const std::optional<int> last =
      dash == std::string_view::npos ? first : FourDigitYear(text.substr(dash + 1));
  if (!first || !last) {
    return "--season needs a year of four digits or a range FIRST-LAST, not '" + std::string(text) +
           "'";
  }
  // A single year is allowed, but "1910-1903" is refused.
  if (*first > *last) return "--season " + std::string(text) + " ends before it begins";
  seasons = SeasonRange{*first, *last};
  return std::nullopt;
}

// Reads -j's count, a whole number of at least 1, into `jobs_at_once`; a
// usage error comes back as its message.
std::optional<std::string> ParseJobsAtOnce(std::string_view option, std::string_view text,
                                           std::optional<unsigned>& jobs_at_once) {
  unsigned count = 0;
  // from_chars refuses a sign or leading blanks, and too big a value comes back as an error. The
  // end check refuses "4x", and count < 1 refuses "0".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 1) {
    return "option " + std::string(option) + " needs a number of game logs of 1 or more, not '" +
           std::string(text) + "'";
  }
  jobs_at_once = count;
  return std::nullopt;
}

// The schedule for `game_log` when none is named: its name with .csv, in
// `folder` when one is given, else beside it.
std::string ScheduleNameFor(const std::string& game_log, const std::optional<std::string>& folder) {
  using platform::NameOfPath;
  using platform::PathOfName;
  // For "data/GL2019.TXT" the name is GL2019.csv. It goes to out/GL2019.csv with -o out, otherwise
  // to data/GL2019.csv. A bare file name has an empty parent, so the schedule stays just the name.
  fs::path name = PathOfName(game_log).filename();
  name.replace_extension(".csv");
  if (folder) return NameOfPath(PathOfName(*folder) / name);
  return NameOfPath(PathOfName(game_log).parent_path() / name);
}

}  // namespace

const std::string_view kConvertCommandUsage =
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
    "                   /dev/stdout, /dev/fd/N and the like are streams, used\n"
    "                   as - is, for a GAMELOG or a SCHEDULE alike\n"
    "  -o DIR           write each game log's schedule into DIR, named after it;\n"
    "                   DIR is made, with its parents, when it is missing\n"
    "  --season YEARS   keep only the games of YEARS, a year such as 1995 or a\n"
    "                   range such as 1903-1910; the others are not numbered\n"
    "  -j, --jobs N     convert N game logs at once (by default two per core);\n"
    "                   -j 1 converts them one after another\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Every job is settled before the first one starts. A schedule file is\n"
    "written beside its place and replaces the old one only once it is whole:\n"
    "a failure leaves the old one as it was. The new one keeps the old one's\n"
    "owner, group, bits, ACL and attributes, or is not put in place (error 70)\n"
    "where it would be more open. A game log is never written over; it is\n"
    "read shared with other readers, so runs may read one at once.\n"
    "Exit status: 0 when every game log was converted, 1 when any failed,\n"
    "2 on a usage error; 128 + N when signal N ended the run (130 for Ctrl-C;\n"
    "on Windows 0xC000013A for Ctrl-C, Ctrl-Break or a closed console); 255\n"
    "when the system itself is damaged (its memory or environment).\n";

std::string GameLogName(const std::string& game_log) {
  return IsStandardStream(game_log) ? "standard input" : game_log;
}

std::string ScheduleName(const std::string& schedule) {
  return IsStandardStream(schedule) ? "standard output" : schedule;
}

std::optional<std::string> ParseConvertArguments(const std::vector<std::string>& args,
                                                 CommandPlan& plan) {
  std::optional<std::string> folder;
  std::vector<std::string> names;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument, one not starting with '-', a bare "-" and anything after "--" are all
    // names. This is how "-" reaches the job list.
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, so arguments after -h or --version are never checked: "-h --bogus" still
      // shows the help.
      plan.help = true;
      return std::nullopt;
    } else if (arg == "--version") {
      plan.version = true;
      return std::nullopt;
    } else if (arg == "-o") {
      if (i + 1 == args.size()) return "option -o needs a folder";
      if (folder) return "option -o is given twice";
      // The next argument is taken as the folder even when it starts with '-'. A joined "-oDIR"
      // falls through to unknown option.
      folder = args[++i];
    } else if (arg == "--season" || arg.starts_with("--season=")) {
      if (plan.seasons) return "option --season is given twice";
      if (arg == "--season" && i + 1 == args.size()) return "option --season needs YEARS";
      // "--season=" gives an empty YEARS, which ParseSeasons refuses.
      const std::string years = arg == "--season" ? args[++i] : arg.substr(arg.find('=') + 1);
      if (std::optional<std::string> problem = ParseSeasons(years, plan.seasons)) return problem;
    } else if (arg == "-j" || arg == "--jobs" || arg.starts_with("--jobs=") ||
               (arg.starts_with("-j") && arg.size() > 2)) {
      // The option is named in messages the way it was spelled, long or short.
      const std::string option = arg.starts_with("--") ? "--jobs" : "-j";
      if (plan.jobs_at_once) return "option " + option + " is given twice";
      if ((arg == "-j" || arg == "--jobs") && i + 1 == args.size()) {
        return "option " + option + " needs a number";
      }
      // The count is the next argument, the text after '=', or the text after "-j", as in "-j4".
      const std::string count = arg == "-j" || arg == "--jobs" ? args[++i]
                                : arg.starts_with("--")      ? arg.substr(arg.find('=') + 1)
                                                             : arg.substr(2);
      if (std::optional<std::string> problem = ParseJobsAtOnce(option, count, plan.jobs_at_once)) {
        return problem;
      }
    } else {
      return "unknown option " + arg;
    }
  }
  // Checked only after every option, so "-o out" alone reports that no game log was named.
  if (names.empty()) return "no game log named";
  const bool reads_standard_input =
      std::find_if(names.begin(), names.end(), IsStandardStream) != names.end();
  if (folder && reads_standard_input) {
    return "standard input (-) has no name to give its schedule in -o DIR: "
           "name the SCHEDULE instead";
  }
  // A lone stream name could only be the game log, and then no schedule would be named.
  if (names.size() == 1 && reads_standard_input) {
    return "standard input (-) needs a SCHEDULE: a file, or - for standard output";
  }
  plan.folder = folder;
  // With -o every name is a game log, so two names make two jobs. Without it, one name gets the
  // default schedule, two are a game log and its schedule, and more are refused.
  if (folder) {
    for (const std::string& name : names)
      plan.jobs.push_back({name, ScheduleNameFor(name, folder)});
  } else if (names.size() == 1) {
    plan.jobs.push_back({names[0], ScheduleNameFor(names[0], folder)});
  } else if (names.size() == 2) {
    plan.jobs.push_back({names[0], names[1]});
  } else {
    return "several game logs need -o DIR";
  }
  return std::nullopt;
}

}  // namespace velmarro
