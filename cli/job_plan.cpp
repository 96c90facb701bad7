#include "cli/job_plan.h"

#include <filesystem>

#include "core/device_refusal.h"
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

bool CannotTell(const Identification& identification) {
  return identification.kind == Identification::Kind::kCannotTell;
}

// A file that is there, which a game log that cannot be told apart could be.
bool ExistingFile(const Identification& identification) {
  return identification.kind == Identification::Kind::kFile && identification.identity.name.empty();
}

// A name's folder and the case key of its last part.
struct NameCase {
  std::string folder;
  std::string key;
  std::filesystem::path last_part;
};

NameCase NameCaseOf(const std::string& name) {
  const std::filesystem::path path = platform::PathOfName(name);
  const std::filesystem::path folder = path.parent_path();
  return {folder.empty() ? std::string(".") : platform::NameOfPath(folder),
          platform::CaseKey(platform::NameOfPath(path.filename())), path.filename()};
}

// Whether the file names `first` and `second` differ only in case in one
// folder: one file number, or a folder whose name differs only in case, that
// the file system finds as one (a FUSE file system may number one folder
// anew for each spelling). Streams are no such names.
bool DifferOnlyInCase(const std::string& first, const NameCase& first_case,
                      const std::string& second, const NameCase& second_case) {
  if (first_case.key.empty() || first_case.key != second_case.key || IsStandardStream(first) ||
      IsStandardStream(second) || platform::NamesStream(first) || platform::NamesStream(second)) {
    return false;
  }
  const Identification folder = platform::IdentifyFile(first_case.folder);
  if (folder.kind != Identification::Kind::kFile) return false;
  if (folder == platform::IdentifyFile(second_case.folder)) {
    return first_case.last_part != second_case.last_part;
  }
  return first_case.folder != second_case.folder &&
         platform::CaseKey(first_case.folder) == platform::CaseKey(second_case.folder) &&
         platform::OneFileUnderBothNames(first_case.folder, second_case.folder);
}

// Names that differ only in case are one file on Windows and on the disks
// players carry (FAT, exFAT), whatever the folder does here: a schedule
// whose name differs only so from an earlier job's schedule in its folder
// is refused on every system. One that differs only so from a game log's is
// refused where the file system says the two are one file.
std::optional<std::string> CaseRefusal(const std::vector<ConversionJob>& jobs,
                                       const std::vector<NameCase>& game_logs,
                                       const std::vector<NameCase>& schedules,
                                       std::size_t index) {
  const std::string& schedule = jobs[index].schedule;
  for (std::size_t other = 0; other < jobs.size(); ++other) {
    if (DifferOnlyInCase(schedule, schedules[index], jobs[other].game_log, game_logs[other]) &&
        platform::OneFileUnderBothNames(schedule, jobs[other].game_log)) {
      return "it is one of the game logs to convert";
    }
  }
  for (std::size_t earlier = 0; earlier < index; ++earlier) {
    if (DifferOnlyInCase(schedule, schedules[index], jobs[earlier].schedule, schedules[earlier])) {
      return "its name differs only in case from that of the schedule of " +
             GameLogName(jobs[earlier].game_log) + ", one file on Windows, FAT and exFAT";
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<JobPlan> PlanJobs(const std::vector<ConversionJob>& jobs) {
  std::vector<Identification> game_logs;
  std::vector<Identification> schedules;
  std::vector<std::optional<FileIdentity>> read_once;
  std::vector<NameCase> game_log_cases;
  std::vector<NameCase> schedule_cases;
  for (const ConversionJob& job : jobs) {
    game_logs.push_back(IdentityOf(job.game_log, platform::StandardStream::kInput));
    schedules.push_back(IdentityOf(job.schedule, platform::StandardStream::kOutput));
    read_once.push_back(platform::IdentifyReadOnce(job.game_log));
    game_log_cases.push_back(NameCaseOf(job.game_log));
    schedule_cases.push_back(NameCaseOf(job.schedule));
  }
  auto same = [](const Identification& a, const Identification& b) {
    return a.kind == Identification::Kind::kFile && b.kind == Identification::Kind::kFile &&
           a.identity == b.identity;
  };

  std::vector<JobPlan> plans(jobs.size());
  for (std::size_t index = 0; index < jobs.size(); ++index) {
    JobPlan& plan = plans[index];
    plan.game_log_refusal = DeviceRefusal(jobs[index].game_log);
    plan.refusal = ScheduleDeviceRefusal(jobs[index].schedule);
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
    if (!plan.refusal) plan.refusal = CaseRefusal(jobs, game_log_cases, schedule_cases, index);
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
