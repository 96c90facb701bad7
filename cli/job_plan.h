#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace velmarro {

// What is settled about one job before any job runs.
struct JobPlan {
  // Why its game log will not be read, if it will not.
  std::optional<std::string> game_log_refusal;
  // Why its schedule will not be written, if it will not.
  std::optional<std::string> refusal;
  // The job before it that reads the same stream, pipe, FIFO or device:
  // what one reading takes the other would not get, so this job does not
  // run. (A disk file named twice is read by both jobs at once.) What is
  // read once: platform::IdentifyReadOnce; the refusal's words: RunJob in
  // cli/convert_command.cpp.
  std::optional<std::size_t> reads_stream_of;
  // The schedule was there before the run: a failure leaves it as it was.
  bool schedule_exists = false;
};

// Settles every job by the files its names are (symbolic and hard links
// followed), never by their spelling: a schedule that is one of the game
// logs is refused; so is every schedule after the first that is one file
// with an earlier job's; so is a game log that is read once and that an
// earlier job reads. A disk file behind a stream ("-", /dev/stdout, ...)
// counts as the file it is; a pipe or terminal is never another file. A
// schedule that the system cannot tell apart from the game logs (a stream
// or name it will not identify, or an existing file while a game log is
// one) is refused. So is a schedule whose name differs only in case from
// an earlier job's schedule in its folder, on every system, and one that
// differs only so from a game log's name where the file system says the two
// are one file. A name that is a device's on Windows (see DeviceOfName) is
// refused as a game log and as a schedule, except the null device as a
// schedule, which takes the rows and keeps none.
std::vector<JobPlan> PlanJobs(const std::vector<ConversionJob>& jobs);

// Why the -o folder `folder` will not be made, if it will not: one of its
// folders' names is a device's on Windows.
std::optional<std::string> FolderRefusal(const std::string& folder);

}  // namespace velmarro
