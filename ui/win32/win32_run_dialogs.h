#pragma once

#include <string>

#include "ui/run_dialogs.h"
#include "ui/win32/file_choosers.h"
#include "ui/win32/notice.h"

namespace velmarro::win32 {

// The conversion run's choosers and notices as the system's own windows,
// the choosers owned by `owner`, the main dialog, and made for the system
// of `system_major_version`.
class Win32RunDialogs final : public RunDialogs {
 public:
  Win32RunDialogs(HWND owner, DWORD system_major_version)
      : owner_(owner), system_major_version_(system_major_version) {}

  std::string ChooseInputFile() override {
    return ShowFileChooser(InputFileRequest(owner_, system_major_version_));
  }
  std::string ChooseOutputFile() override {
    return ShowFileChooser(OutputFileRequest(owner_, system_major_version_));
  }
  void ShowNotice(const std::string& text) override { win32::ShowNotice(text); }
  // The whole dialog, frame and button included, is painted at once: the
  // conversion that follows handles no messages, and the chooser's place
  // would stay drawn across the dialog until it is over.
  void RepaintMainWindow() override {
    RedrawWindow(owner_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

 private:
  HWND owner_;
  DWORD system_major_version_;
};

}  // namespace velmarro::win32
