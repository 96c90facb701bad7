#include "cli/job_plan.h"

#include <filesystem>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"

namespace velmarro {
namespace {

using platform::FileIdentity;
using platform::Identification;

// The file `name` is, for `stream`'s direction when it is "-". A name that
// leads to no file is known by its spelling, made absolute; a pipe or
// terminal behind a standard stream has no identity.
Identification IdentityOf(const std::string& name, platform::StandardStream stream) {
  if (IsStandardStream(name)) return platform::IdentifyStandardStream(stream);
  Identification identification = platform::IdentifyFile(name);
  if (identification.kind != Identification::Kind::kNoFile) return identification;
  std::error_code error;
  const std::filesystem::path path = platform::PathOfName(name);
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return {Identification::Kind::kFile,
          FileIdentity{0, 0, platform::NameOfPath((error ? path : absolute).lexically_normal())}};
}

// Windows reads or writes the device itself for such a name, a port or the
// console (a read that may never end), or loses what is written there.
std::optional<std::string> DeviceRefusal(const std::string& name) {
  const std::optional<platform::DeviceName> device = platform::DeviceOfName(name);
  if (!device) return std::nullopt;
  return device->device + " is a device name on Windows";
}

// The null device by its bare name is a schedule's place as /dev/null is.
bool NamesNullDevice(const std::string& name) {
  const std::optional<platform::DeviceName> device = platform::DeviceOfName(name);
  return device && device->bare && device->device == "NUL";
}

bool CannotTell(const Identification& identification) {
  return identification.kind == Identification::Kind::kCannotTell;
}

// A file that is there, which a game log that cannot be told apart could be.
bool ExistingFile(const Identification& identification) {
  return identification.kind == Identification::Kind::kFile && identification.identity.name.empty();
}

}  // namespace

std::vector<JobPlan> PlanJobs(const std::vector<ConversionJob>& jobs) {
  std::vector<Identification> game_logs;
  std::vector<Identification> schedules;
  std::vector<std::optional<FileIdentity>> read_once;
  for (const ConversionJob& job : jobs) {
    game_logs.push_back(IdentityOf(job.game_log, platform::StandardStream::kInput));
    schedules.push_back(IdentityOf(job.schedule, platform::StandardStream::kOutput));
    read_once.push_back(platform::IdentifyReadOnce(job.game_log));
  }
  auto same = [](const Identification& a, const Identification& b) {
    return a.kind == Identification::Kind::kFile && b.kind == Identification::Kind::kFile &&
           a.identity == b.identity;
  };

  std::vector<JobPlan> plans(jobs.size());
  for (std::size_t index = 0; index < jobs.size(); ++index) {
    JobPlan& plan = plans[index];
    plan.game_log_refusal = DeviceRefusal(jobs[index].game_log);
    if (!NamesNullDevice(jobs[index].schedule)) plan.refusal = DeviceRefusal(jobs[index].schedule);
    // What cannot be told apart from a game log is never written.
    if (!plan.refusal && CannotTell(schedules[index])) {
      plan.refusal = "the system cannot tell which file it is, so it could be one of the game logs";
    }
    for (std::size_t other = 0; other < jobs.size() && !plan.refusal; ++other) {
      if (CannotTell(game_logs[other]) && ExistingFile(schedules[index])) {
        plan.refusal = "the system cannot tell which file " + GameLogName(jobs[other].game_log) +
                       " is, so it could be this one";
      }
      if (same(schedules[index], game_logs[other])) {
        plan.refusal = "it is one of the game logs to convert";
      }
    }
    for (std::size_t earlier = 0; earlier < index && !plan.refusal; ++earlier) {
      if (same(schedules[index], schedules[earlier])) {
        plan.refusal =
            "the schedule of " + GameLogName(jobs[earlier].game_log) + " goes there too";
      }
    }
    for (std::size_t earlier = 0; earlier < index && !plan.reads_stream_of; ++earlier) {
      if (read_once[index] && read_once[index] == read_once[earlier]) {
        plan.reads_stream_of = earlier;
      }
    }
    plan.schedule_exists = ExistingFile(schedules[index]);
  }
  return plans;
}

std::optional<std::string> FolderRefusal(const std::string& folder) {
  for (const std::filesystem::path& part : platform::PathOfName(folder).relative_path()) {
    if (std::optional<std::string> refusal = DeviceRefusal(platform::NameOfPath(part))) {
      return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace velmarro
