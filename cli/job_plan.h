#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace velmarro {

// What is settled about one job before any job runs.
struct JobPlan {
  // Why its schedule will not be written, if it will not.
  std::optional<std::string> refusal;
  // The job before it that reads the same game log: it runs once that one
  // has finished, since a game log is held by one reader at a time.
  std::optional<std::size_t> after;
};

// Settles every job by the files its names are (symbolic and hard links
// followed), never by their spelling: a schedule that is one of the game
// logs is refused; so is every schedule after the first that is one file
// with an earlier job's; jobs reading one game log run one after another.
// A disk file behind standard input or output counts as the file it is; a
// pipe or terminal is never another file. A schedule that the system cannot
// tell apart from the game logs (a stream or name it will not identify, or
// an existing file while a game log is one) is refused.
std::vector<JobPlan> PlanJobs(const std::vector<ConversionJob>& jobs);

}  // namespace velmarro
