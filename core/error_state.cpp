#include "core/error_state.h"

#include <cstdlib>

namespace velmarro {
namespace {

bool IsFailure(int code) { return code != kCodeInputEnded && code != kCodeAlreadyOpen; }

}  // namespace

int ErrorState::Record(RunFile file, int code) {
  if (code == 0) code = kCodeNoCodeGiven;
  // The system itself is in trouble (its memory or environment is damaged):
  // nothing the run does next can be trusted.
  if (code >= kFirstFatalCode) std::_Exit(255);
  last_code_ = code;
  if (!IsFailure(code)) return code;
  std::optional<int>& failure =
      file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_;
  if (!failure) failure = code;
  return code;
}

std::optional<int> ErrorState::FailureOf(RunFile file) const {
  return file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_;
}

void ErrorState::ForgetFailures(RunFile file) {
  (file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_).reset();
}

const char* DescribeErrorCode(int code) {
  switch (code) {
    case 5: return "the system refused the request";
    case kCodeOutOfMemory: return "out of memory";
    case kCodeNoCodeGiven: return "the system reported a failure without a reason";
    case kCodeNotOpen: return "the file is not open";
    case kCodeFileNotFound: return "the file does not exist";
    case kCodeShortWriteOther: return "the device took only part of the data";
    case kCodeDiskFull: return "the disk is full";
    case kCodeInputEnded: return "the input ended";
    case kCodeBadFileName: return "the file name is empty or holds * or ?";
    case 67: return "the network name was not found";
    case 68: return "the drive does not exist";
    case 70: return "the file is in use or access is denied";
    case 71: return "the drive is not ready";
    case 72: return "the disk could not be read or written";
    case 74: return "the drive belongs to another device";
    case 75: return "the path is not valid";
    case 76: return "the folder does not exist";
    default: return "an unexpected error";
  }
}

}  // namespace velmarro
