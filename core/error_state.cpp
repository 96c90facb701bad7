#include "core/error_state.h"

#include <cstdlib>

namespace velmarro {
namespace {

bool IsFailure(int code) { return code != kCodeInputEnded && code != kCodeAlreadyOpen; }

}  // namespace

int ErrorState::Record(RunFile file, int code, const char* words) {
  if (code == 0) code = kCodeNoCodeGiven;
  // The system itself is in trouble (its memory or environment is damaged):
  // nothing the run does next can be trusted.
  if (code >= kFirstFatalCode) std::_Exit(kExitSystemDamaged);
  last_code_ = code;
  if (!IsFailure(code)) return code;
  std::optional<int>& failure =
      file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_;
  if (!failure) {
    failure = code;
    (file == RunFile::kGameLog ? game_log_words_ : schedule_words_) = words;
  }
  return code;
}

std::optional<int> ErrorState::FailureOf(RunFile file) const {
  return file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_;
}

const char* ErrorState::WordsOf(RunFile file) const {
  return file == RunFile::kGameLog ? game_log_words_ : schedule_words_;
}

void ErrorState::ForgetFailures(RunFile file) {
  (file == RunFile::kGameLog ? game_log_failure_ : schedule_failure_).reset();
  (file == RunFile::kGameLog ? game_log_words_ : schedule_words_) = nullptr;
}

}  // namespace velmarro
