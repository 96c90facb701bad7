#pragma once

#include <optional>

namespace velmarro {

// The file a recorded error belongs to.
enum class RunFile { kGameLog, kSchedule };

// Error codes of the conversion.
inline constexpr int kCodeOutOfMemory = 7;
inline constexpr int kCodeNoCodeGiven = 51;  // stands for a failure that came with code 0
inline constexpr int kCodeNotOpen = 52;  // reading or writing a file that is not open
inline constexpr int kCodeFileNotFound = 53;
inline constexpr int kCodeAlreadyOpen = 55;
inline constexpr int kCodeShortWriteOther = 57;
inline constexpr int kCodeDiskFull = 61;
inline constexpr int kCodeInputEnded = 62;
inline constexpr int kCodeBadFileName = 64;
inline constexpr int kFirstFatalCode = 241;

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
  // 51. Codes of 241 and above end the process at once with exit code 255.
  int Record(RunFile file, int code);

  // 0 until something failed, then the code of the latest failure.
  int LastCode() const { return last_code_; }

  // The code of the first failure recorded for `file`, if any.
  std::optional<int> FailureOf(RunFile file) const;

  // Forgets the failures recorded for `file`: used when a later attempt on
  // that file succeeded.
  void ForgetFailures(RunFile file);

 private:
  int last_code_ = 0;
  std::optional<int> game_log_failure_;
  std::optional<int> schedule_failure_;
};

// Plain words for an error code, such as "the file does not exist".
const char* DescribeErrorCode(int code);

}  // namespace velmarro
