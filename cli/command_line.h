#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_conversion.h"
#include "core/platform/file_layer.h"

namespace velmarro {

// What velmarro-convert's arguments ask for.
struct ConversionJob {
  std::string game_log;
  std::string schedule;
};

struct CommandPlan {
  std::vector<ConversionJob> jobs;
  // The folder given with -o, where the schedules go.
  std::optional<std::string> folder;
  std::optional<SeasonRange> seasons;
  // How many game logs are converted at once, given with -j; by default
  // two per core.
  std::optional<unsigned> jobs_at_once;
  bool help = false;
  bool version = false;
};

// The text --help prints.
extern const std::string_view kConvertCommandUsage;

// True for "-", standard input as a game log and standard output as a schedule.
inline bool IsStandardStream(const std::string& name) {
  return name == platform::kStandardStreamName;
}

// How messages name a game log and a schedule: "-" is "standard input" and
// "standard output".
std::string GameLogName(const std::string& game_log);
std::string ScheduleName(const std::string& schedule);

// Reads the arguments that follow the program's name into `plan`; a usage
// error comes back as its message.
std::optional<std::string> ParseConvertArguments(const std::vector<std::string>& args,
                                                 CommandPlan& plan);

}  // namespace velmarro
