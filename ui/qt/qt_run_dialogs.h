#pragma once

#include <string>

#include "ui/run_dialogs.h"

class QWidget;

namespace velmarro {

// The conversion run's choosers and notices as Qt windows, the choosers
// placed against `owner`, the main dialog.
class QtRunDialogs final : public RunDialogs {
 public:
  explicit QtRunDialogs(QWidget* owner) : owner_(owner) {}

  std::string ChooseInputFile() override;
  std::string ChooseOutputFile() override;
  void ShowNotice(const std::string& text) override;
  void RepaintMainWindow() override;

 private:
  QWidget* owner_;
};

}  // namespace velmarro
