#include "cli/job_plan.h"

#include <filesystem>

#include "core/platform/file_layer.h"
#include "core/platform/file_names.h"

namespace velmarro {
namespace {

using platform::FileIdentity;

// The file `name` is, for `stream`'s direction when it is "-". A name whose
// folder cannot be found is known by its spelling, made absolute; a pipe or
// terminal behind a standard stream has no identity.
std::optional<FileIdentity> IdentityOf(const std::string& name, platform::StandardStream stream) {
  if (IsStandardStream(name)) return platform::IdentifyStandardStream(stream);
  if (std::optional<FileIdentity> identity = platform::IdentifyFile(name)) return identity;
  std::error_code error;
  const std::filesystem::path path = platform::PathOfName(name);
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return FileIdentity{0, 0, platform::NameOfPath((error ? path : absolute).lexically_normal())};
}

}  // namespace

std::vector<JobPlan> PlanJobs(const std::vector<ConversionJob>& jobs) {
  std::vector<std::optional<FileIdentity>> game_logs;
  std::vector<std::optional<FileIdentity>> schedules;
  for (const ConversionJob& job : jobs) {
    game_logs.push_back(IdentityOf(job.game_log, platform::StandardStream::kInput));
    schedules.push_back(IdentityOf(job.schedule, platform::StandardStream::kOutput));
  }
  auto same = [](const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a && b && *a == *b;
  };

  std::vector<JobPlan> plans(jobs.size());
  for (std::size_t index = 0; index < jobs.size(); ++index) {
    JobPlan& plan = plans[index];
    for (std::size_t other = 0; other < jobs.size() && !plan.refusal; ++other) {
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
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
      if (same(game_logs[index], game_logs[earlier])) plan.after = earlier;
    }
  }
  return plans;
}

}  // namespace velmarro
