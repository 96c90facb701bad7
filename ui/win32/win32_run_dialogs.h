#pragma once

#include <string>

#include "ui/run_dialogs.h"
#include "ui/win32/file_choosers.h"
#include "ui/win32/main_dialog.h"

namespace velmarro::win32 {

// The conversion run's choosers and notices as the system's own windows,
// the choosers owned by the main dialog.
class Win32RunDialogs final : public RunDialogs {
 public:
  std::string ChooseInputFile() override { return win32::ChooseInputFile(MainDialogHandle); }
  std::string ChooseOutputFile() override { return win32::ChooseOutputFile(MainDialogHandle); }
  void ShowNotice(const std::string& text) override { win32::ShowNotice(text); }
};

}  // namespace velmarro::win32
