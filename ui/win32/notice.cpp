#include "ui/win32/notice.h"

#include <windows.h>

namespace velmarro::win32 {

void ShowNotice(const std::string& text) {
  // A short pause lets the chooser that came before finish leaving the screen.
  Sleep(5);
  MessageBoxA(nullptr, text.c_str(), "Brannick", MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace velmarro::win32
