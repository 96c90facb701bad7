#pragma once

#include <windows.h>

#include "ui/win32/start_up_values.h"

namespace velmarro::win32 {

inline constexpr int kConversionButtonId = 100;

// The program's handler for the dialog's messages; it returns 0 for every one.
using DialogHandler = INT_PTR (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A top-level dialog laid out in pixels, with the dialog font of start-up.
namespace MainDialog {

// Makes the dialog hidden, without parent, with its top-left corner at
// (x, y) and a client area of `width` by `height`, in the font and module of
// `start_up`. Returns the window, or none when the system could not make it.
HWND Create(const StartUpValues& start_up, const char* caption, int x, int y, int width,
            int height, DWORD style, DWORD extended_style);

// Adds a push button at (x, y) of the client area with the dialog's font.
// Style 0 asks for a plain push button. Does nothing for a window that
// `Create` did not make.
void AddButton(HWND dialog, int id, const char* text, int x, int y, int width, int height,
               DWORD style, DWORD extended_style);

// Shows the dialog and runs the message loop until the dialog is destroyed.
void RunModal(HWND dialog, DialogHandler handler);

// Closes and destroys the dialog.
void End(HWND dialog, INT_PTR result);

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A press of the conversion button runs one conversion, its choosers owned
// by `window`.
INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace MainDialog
}  // namespace velmarro::win32
