#include "ui/qt/qt_run_dialogs.h"

#include "ui/qt/file_choosers.h"
#include "ui/qt/notice.h"

namespace velmarro {

std::string QtRunDialogs::ChooseInputFile() { return velmarro::ChooseInputFile(owner_); }

std::string QtRunDialogs::ChooseOutputFile() { return velmarro::ChooseOutputFile(owner_); }

void QtRunDialogs::ShowNotice(const std::string& text) { velmarro::ShowNotice(text); }

}  // namespace velmarro
