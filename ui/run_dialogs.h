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

  // Called once both files are chosen, before the conversion, which handles
  // no window messages while it runs: the main window is painted now, so
  // that nothing of the closed choosers stays drawn across it. It takes no
  // input meanwhile.
  virtual void RepaintMainWindow() {}
};

}  // namespace velmarro
