// The desktop program on Windows: start-up, the main dialog, shutdown.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "ui/win32/main_dialog.h"
#include "ui/win32/start_up_values.h"

namespace velmarro::win32 {
namespace {

int MainRoutine(const StartUpValues& start_up) {
  // The main dialog's window; it owns the file choosers.
  const HWND MainDialogHandle =
      MainDialog::Create(start_up, "Velmarro", 300, 300, 370, 100, WS_OVERLAPPEDWINDOW, 0);
  MainDialog::AddButton(MainDialogHandle, kConversionButtonId, "Create DMB Schedule File!!", 80, 10,
                        150, 20, 0, 0);
  MainDialog::RunModal(MainDialogHandle, MainDialog::HandleMessage);
  return 0;
}

}  // namespace
}  // namespace velmarro::win32

// Neither the command line nor the show command is used.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace velmarro::win32;

  CoInitialize(nullptr);

  StartUpValues start_up;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  start_up.major_version = version.dwMajorVersion;

  start_up.instance = GetModuleHandleA(nullptr);
  start_up.font = DialogFont{L"MS Sans Serif", 8, FW_NORMAL, FALSE, ANSI_CHARSET};

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                   ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_HOTKEY_CLASS |
                   ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS | ICC_STANDARD_CLASSES;
  static_assert(sizeof controls == 8);
  InitCommonControlsEx(&controls);

  const int exit_code = MainRoutine(start_up);

  CoUninitialize();
  ExitProcess(exit_code);
}
