#pragma once

#include <windows.h>

namespace velmarro::win32 {

// The font every dialog is made with.
struct DialogFont {
  const wchar_t* typeface = L"";
  WORD points = 0;
  WORD weight = 0;
  BYTE italic = FALSE;
  BYTE charset = 0;
};

// What start-up learns once and the windows use later.
struct StartUpValues {
  HINSTANCE instance = nullptr;
  DWORD major_version = 0;  // of the operating system
  DialogFont font;
};

}  // namespace velmarro::win32
