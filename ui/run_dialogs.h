#pragma once

#include <string>

namespace velmarro {

// What a conversion run asks of the user: the choosers and the notices. Each
// front end (Qt, Win32) implements it with its own windows, placed against the
// main dialog; tests script it.
class RunDialogs {
 public:
  virtual ~RunDialogs() = default;

  // The full path of the game log the user chose; empty when cancelled.
  virtual std::string ChooseInputFile() = 0;

  // The full path of the schedule file the user chose; empty when cancelled.
  virtual std::string ChooseOutputFile() = 0;

  // Shows one line of text and returns once the user has dismissed it.
  virtual void ShowNotice(const std::string& text) = 0;
};

}  // namespace velmarro
