#pragma once

#include <string>

#include "ui/run_dialogs.h"

namespace velmarro {

// The conversion run's choosers and notices as Qt windows, the choosers
// placed against the main dialog (MainDialogHandle).
class QtRunDialogs final : public RunDialogs {
 public:
  std::string ChooseInputFile() override;
  std::string ChooseOutputFile() override;
  void ShowNotice(const std::string& text) override;
};

}  // namespace velmarro
