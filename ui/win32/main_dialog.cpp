#include "ui/win32/main_dialog.h"

#include <map>
#include <vector>

#include "ui/conversion_run.h"
#include "ui/win32/win32_run_dialogs.h"

namespace velmarro::win32 {

namespace MainDialog {
namespace {

constexpr DWORD kDefaultButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Moves and sizes without activating, repainting or telling the window first.
constexpr UINT kPlaceQuietly = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS |
                               SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// What is kept for a dialog made by Create, until its window is gone.
struct DialogState {
  StartUpValues start_up;
  DialogHandler handler = nullptr;
  int show_command = SW_SHOW;
  HFONT font = nullptr;
};

std::map<HWND, DialogState>& Dialogs() {
  static std::map<HWND, DialogState> dialogs;
  return dialogs;
}

// An extended dialog template without items. The system reads its position
// and size in dialog units; Create replaces them with pixels at once.
std::vector<WORD> DialogTemplate(DWORD style, DWORD extended_style, int x, int y, int width,
                                 int height, const DialogFont& font) {
  std::vector<WORD> words;
  auto add_dword = [&](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto add_text = [&](const wchar_t* text) {
    for (; *text != L'\0'; ++text) words.push_back(static_cast<WORD>(*text));
    words.push_back(0);
  };
  words.push_back(1);       // version
  words.push_back(0xFFFF);  // marks the extended form
  add_dword(0);             // help id
  add_dword(extended_style);
  add_dword(style);
  words.push_back(0);  // no items
  for (int value : {x, y, width, height}) words.push_back(static_cast<WORD>(value));
  words.push_back(0);  // no menu
  words.push_back(0);  // the system's dialog class
  add_text(L" ");      // the caption is set afterwards
  words.push_back(font.points);
  words.push_back(font.weight);
  words.push_back(MAKEWORD(font.italic, font.charset));
  add_text(font.typeface);
  return words;
}

HWND OwnerOf(HWND dialog) {
  return reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT));
}

}  // namespace

HWND Create(const StartUpValues& start_up, const char* caption, int x, int y, int width,
            int height, DWORD style, DWORD extended_style) {
  // Made hidden; RunModal shows it.
  const DWORD dialog_style =
      (style | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK) & ~(WS_VISIBLE | DS_SYSMODAL);
  const std::vector<WORD> dialog_template =
      DialogTemplate(dialog_style, extended_style, x, y, width, height, start_up.font);
  HWND dialog = CreateDialogIndirectParamA(
      start_up.instance, reinterpret_cast<LPCDLGTEMPLATEA>(dialog_template.data()), nullptr,
      DialogProc, 0);
  if (dialog == nullptr) return nullptr;

  // Whatever a dialog unit measures, the client area gets exactly the pixels
  // asked for and the window's corner lands on (x, y).
  RECT window{};
  RECT client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const int frame_width = (window.right - window.left) - (client.right - client.left);
  const int frame_height = (window.bottom - window.top) - (client.bottom - client.top);
  SetWindowPos(dialog, nullptr, x, y, width + frame_width, height + frame_height, kPlaceQuietly);
  SetWindowTextA(dialog, caption);

  DialogState state;
  state.start_up = start_up;
  state.font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  Dialogs()[dialog] = state;
  return dialog;
}

void AddButton(HWND dialog, int id, const char* text, int x, int y, int width, int height,
               DWORD style, DWORD extended_style) {
  auto state = Dialogs().find(dialog);
  if (state == Dialogs().end()) return;
  const DWORD button_style = (style == 0 ? kDefaultButtonStyle : style) | WS_CHILD | WS_VISIBLE;
  HWND button = CreateWindowExA(extended_style, "BUTTON", text, button_style, x, y, width, height,
                                dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                state->second.start_up.instance, nullptr);
  // A control made after the dialog does not take the dialog's font by itself.
  if (button != nullptr) {
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(state->second.font), TRUE);
  }
}

void RunModal(HWND dialog, DialogHandler handler) {
  handler(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(dialog), 0);
  RECT client{};
  GetClientRect(dialog, &client);
  handler(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));

  auto state = Dialogs().find(dialog);
  if (state == Dialogs().end()) return;
  state->second.handler = handler;
  if (HWND owner = OwnerOf(dialog)) EnableWindow(owner, FALSE);
  ShowWindow(dialog, state->second.show_command);

  // Polls instead of waiting, so an idle program wakes up every millisecond.
  MSG message;
  while (IsWindow(dialog)) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    if (IsWindow(dialog) && IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void End(HWND dialog, INT_PTR /*result: nobody asks for it*/) {
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  if (HWND owner = OwnerOf(dialog)) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return FALSE;
  if (message == WM_ACTIVATE && LOWORD(wparam) <= WA_CLICKACTIVE) return FALSE;

  auto state = Dialogs().find(window);
  if (state != Dialogs().end() && state->second.handler != nullptr) {
    state->second.handler(window, message, wparam, lparam);
  }
  // Only the close box, Alt+F4 and Close on the system menu end the dialog;
  // Esc and a WM_CLOSE from outside arrive as IDCANCEL and are ignored.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_CLOSE) {
    End(window, 0);
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
    Dialogs().erase(window);
    return TRUE;
  }
  return FALSE;
}

INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  if (message == WM_COMMAND && LOWORD(wparam) == kConversionButtonId &&
      HIWORD(wparam) == BN_CLICKED) {
    auto state = Dialogs().find(window);
    if (state == Dialogs().end()) return 0;
    Win32RunDialogs dialogs(window, state->second.start_up.major_version);
    ConversionRun(dialogs);
  }
  return 0;
}

}  // namespace MainDialog
}  // namespace velmarro::win32
