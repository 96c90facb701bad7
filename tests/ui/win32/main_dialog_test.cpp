// The main dialog on Win32, made and driven inside this process: its place,
// size, styles and font, and which messages end it. Needs a display.

#include "ui/win32/main_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/win32/start_up_values.h"
#include "ui/win32/win32_run_dialogs.h"

namespace velmarro::win32 {
namespace {

struct HandlerCall {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// The handler is a plain function pointer with no context, so its calls are recorded in this
// global list. Each test clears it before running.
std::vector<HandlerCall> handler_calls;

INT_PTR RecordingHandler(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam) {
  handler_calls.push_back({message, wparam, lparam});
  return 0;
}

// Where in the list the first call of `message` (with that wParam, if given)
// is; the size of the list when there is none.
std::size_t FirstCall(UINT message, WPARAM wparam) {
  // Both message and wParam must match, so a test can find, say, WM_COMMAND with IDCANCEL apart
  // from other commands.
  for (std::size_t i = 0; i < handler_calls.size(); ++i) {
    if (handler_calls[i].message == message && handler_calls[i].wparam == wparam) return i;
  }
  // Returning the size when nothing matches makes any EXPECT_LT that needs the message fail.
  return handler_calls.size();
}

RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // The RECT is read as two POINTs, its top-left and bottom-right corners, both moved into screen
  // coordinates.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_up_.instance = GetModuleHandleA(nullptr);
    start_up_.font = DialogFont{L"MS Sans Serif", 8, FW_NORMAL, FALSE, ANSI_CHARSET};
    handler_calls.clear();
    // The window is placed at 300,300, and 370 by 100 is checked below as the client size. Create
    // leaves the window hidden.
    dialog_ = MainDialog::Create(start_up_, "Velmarro", 300, 300, 370, 100, WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(dialog_, nullptr);
    MainDialog::AddButton(dialog_, kConversionButtonId, "Create DMB Schedule File!!", 80, 10, 150,
                          20, 0, 0);
    // The button is found again by its id, which is how the tests reach it.
    button_ = GetDlgItem(dialog_, kConversionButtonId);
  }

  void TearDown() override {
    // The close test has already destroyed the window, so it is destroyed here only if it still
    // exists.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
  }

  StartUpValues start_up_;
  HWND dialog_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(MainDialogTest, IsMadeHiddenInPixelsWithItsCaptionStylesAndFont) {
  RECT window{};
  GetWindowRect(dialog_, &window);
  EXPECT_EQ(window.left, 300);
  EXPECT_EQ(window.top, 300);
  const RECT client = ClientRectOnScreen(dialog_);
  // The width and height are measured on the client area, not on the outer window.
  EXPECT_EQ(client.right - client.left, 370);
  EXPECT_EQ(client.bottom - client.top, 100);

  char caption[32] = {};
  GetWindowTextA(dialog_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Velmarro");
  const auto style = static_cast<DWORD>(GetWindowLongA(dialog_, GWL_STYLE));
  EXPECT_EQ(style & 0x00FFFFFFu, 0x00CF0054u);
  EXPECT_FALSE(IsWindowVisible(dialog_));

  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA described{};
  ASSERT_NE(GetObjectA(font, sizeof described, &described), 0);
  EXPECT_STREQ(described.lfFaceName, "MS Sans Serif");
  HDC screen = GetDC(nullptr);
  // A negative lfHeight is the character height in pixels for 8 points at the screen's dots per
  // inch; at 96 dpi, MulDiv(8, 96, 72) gives 11, so -11.
  EXPECT_EQ(described.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(described.lfWeight, FW_NORMAL);
  EXPECT_FALSE(described.lfItalic);
}

TEST_F(MainDialogTest, ButtonSitsInTheClientAreaWithTheDialogsFont) {
  ASSERT_NE(button_, nullptr);
  RECT button{};
  GetWindowRect(button_, &button);
  const RECT client = ClientRectOnScreen(dialog_);
  EXPECT_EQ(button.left - client.left, 80);
  EXPECT_EQ(button.top - client.top, 10);
  EXPECT_EQ(button.right - button.left, 150);
  EXPECT_EQ(button.bottom - button.top, 20);

  char text[64] = {};
  GetWindowTextA(button_, text, sizeof text);
  EXPECT_STREQ(text, "Create DMB Schedule File!!");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(button_, GWL_STYLE)), 0x50010000u);
  // Both return the same font handle, so the button uses the dialog's own font object.
  EXPECT_EQ(SendMessageA(button_, WM_GETFONT, 0, 0), SendMessageA(dialog_, WM_GETFONT, 0, 0));
}

TEST_F(MainDialogTest, AButtonIsAddedOnlyToADialogMadeByCreate) {
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, start_up_.instance, nullptr);
  ASSERT_NE(other, nullptr);
  // The other window was not made by Create, so AddButton leaves it without a child of that id.
  MainDialog::AddButton(other, kConversionButtonId, "x", 80, 10, 150, 20, 0, 0);
  EXPECT_EQ(GetDlgItem(other, kConversionButtonId), nullptr);
  DestroyWindow(other);
}

TEST_F(MainDialogTest, EscAndWmCloseAreIgnoredOnlyTheSystemCloseEndsIt) {
  // All three messages are queued before RunModal starts, so its loop handles them in this order.
  PostMessageA(dialog_, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(dialog_, WM_CLOSE, 0, 0);
  PostMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
  // RunModal returns only after the window is destroyed, which ends its loop.
  MainDialog::RunModal(dialog_, RecordingHandler);

  EXPECT_FALSE(IsWindow(dialog_));
  ASSERT_GE(handler_calls.size(), 2u);
  EXPECT_EQ(handler_calls[0].message, static_cast<UINT>(WM_INITDIALOG));
  // WM_INITDIALOG carries the dialog's own handle in wParam.
  EXPECT_EQ(handler_calls[0].wparam, reinterpret_cast<WPARAM>(dialog_));
  EXPECT_EQ(handler_calls[1].message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(handler_calls[1].wparam, static_cast<WPARAM>(SIZE_RESTORED));
  // The first WM_SIZE reports the client size, 370 by 100, packed into lParam.
  EXPECT_EQ(handler_calls[1].lparam, MAKELPARAM(370, 100));

  // Esc arrives as IDCANCEL, WM_CLOSE reaches the handler; the window lives
  // on until the system's close command.
  const std::size_t cancel = FirstCall(WM_COMMAND, IDCANCEL);
  const std::size_t close = FirstCall(WM_CLOSE, 0);
  const std::size_t system_close = FirstCall(WM_SYSCOMMAND, SC_CLOSE);
  const std::size_t destroy = FirstCall(WM_DESTROY, 0);
  // Esc and WM_CLOSE both reach the handler before the system close, and the window is still alive
  // for that system close to arrive.
  EXPECT_LT(cancel, system_close);
  EXPECT_LT(close, system_close);
  EXPECT_LT(system_close, destroy);
  EXPECT_LT(destroy, handler_calls.size());
  // None of these messages may be turned into a click of the conversion button.
  EXPECT_EQ(FirstCall(WM_COMMAND, MAKEWPARAM(kConversionButtonId, BN_CLICKED)),
            handler_calls.size());
}

// The windows WM_PAINT was sent to, as the system sends it.
std::vector<HWND> painted;

LRESULT CALLBACK RecordPaint(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  // A WH_CALLWNDPROC hook sees each message sent to a window procedure on this thread, so WM_PAINT
  // sent by UpdateWindow is caught without a message loop.
  if (code == HC_ACTION && call->message == WM_PAINT) painted.push_back(call->hwnd);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Between the last chooser and the conversion, which handles no messages,
// the dialog and its button are painted at once, with no message loop.
TEST_F(MainDialogTest, IsPaintedWholeBeforeTheConversionWithoutAMessageLoop) {
  ShowWindow(dialog_, SW_SHOW);
  UpdateWindow(dialog_);
  // Where the chooser lay: the system has yet to paint it.
  InvalidateRect(dialog_, nullptr, TRUE);
  painted.clear();
  // The hook is limited to this thread, which is where the dialog and its button live.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordPaint, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Win32RunDialogs(dialog_, start_up_.major_version).RepaintMainWindow();
  UnhookWindowsHookEx(hook);

  // An empty update region on both windows means the repaint left nothing still to be drawn.
  EXPECT_FALSE(GetUpdateRect(dialog_, nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(button_, nullptr, FALSE));
  EXPECT_NE(std::find(painted.begin(), painted.end(), dialog_), painted.end());
  EXPECT_NE(std::find(painted.begin(), painted.end(), button_), painted.end());
}

TEST(MainDialogWithoutWindow, RunModalReturnsAfterItsTwoDirectCalls) {
  handler_calls.clear();
  // With a null window, RunModal still makes the two handler calls directly and then returns
  // without entering a loop.
  MainDialog::RunModal(nullptr, RecordingHandler);
  ASSERT_EQ(handler_calls.size(), 2u);
  EXPECT_EQ(handler_calls[0].message, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(handler_calls[1].message, static_cast<UINT>(WM_SIZE));
}

}  // namespace
}  // namespace velmarro::win32
