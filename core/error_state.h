#pragma once

#include <optional>

#include "core/error_codes.h"

namespace velmarro {

// The file a recorded error belongs to.
enum class RunFile { kGameLog, kSchedule };

// The error state of one conversion run. The run owns it and hands it to
// its reader and writer; every failing operation records its code here, gets
// a neutral result, and the run goes on.
//
// Beside the last code, the state remembers each file's first failure, so the
// run can tell the user what went wrong. The end of the input (62) and the
// run's planned second open of an open game log (55) are recorded as codes
// but are not failures.
class ErrorState {
 public:
  // Records `code` as the last error code and returns it; 0 is recorded as
  // 51. Codes of 241 and above end the process at once with exit code 255
  // (kExitSystemDamaged; velmarro-convert's statuses: cli/convert_command.h).
  // `words`, when given, say more than the code's own words do; they are
  // kept with the file's first failure, and must outlive the state.
  int Record(RunFile file, int code, const char* words = nullptr);

  // 0 until a code was recorded, then the latest one: a failure's, or 62 (the
  // input ended) or 55 (a planned second open), which are no failures.
  int LastCode() const { return last_code_; }

  // The code of the first failure recorded for `file`, if any.
  std::optional<int> FailureOf(RunFile file) const;

  // The words given with that first failure; none when it came with none.
  const char* WordsOf(RunFile file) const;

  // Forgets the failures recorded for `file`: used when a later attempt on
  // that file succeeded.
  void ForgetFailures(RunFile file);

 private:
  int last_code_ = 0;
  std::optional<int> game_log_failure_;
  std::optional<int> schedule_failure_;
  const char* game_log_words_ = nullptr;
  const char* schedule_words_ = nullptr;
};

}  // namespace velmarro
