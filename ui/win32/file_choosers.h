#pragma once

#include <windows.h>

#include <string>

namespace velmarro::win32 {

enum class ChooserMode { kOpen, kSave };

// The parameters of one file chooser.
struct FileChooserRequest {
  ChooserMode mode = ChooserMode::kOpen;
  HWND owner = nullptr;
  // Where the chooser's top-left corner goes, from the owner's top-left corner.
  int offset_x = 0;
  int offset_y = 0;
  std::string title;
  std::string folder;  // shown first; the current directory when empty
  std::string filter;  // pairs of description and pattern, each ended by a NUL
  std::string initial_name;
  std::string default_extension;  // without the dot
  DWORD flags = 0;
};

// Shows the system's open or save chooser. Returns the full path chosen, or
// empty text when the user cancelled or the chooser failed.
std::string ShowFileChooser(const FileChooserRequest& request);

// Places the chooser against its owner and brings it to the front.
UINT_PTR CALLBACK ChooserHook(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// "Open File": an existing game log (GL*.txt). Empty when cancelled.
std::string ChooseInputFile(HWND owner);

// "Save File": the schedule file (*.csv or *.txt). Empty when cancelled.
std::string ChooseOutputFile(HWND owner);

// One line of text in a task-modal box captioned "Brannick"; returns once the
// user has dismissed it.
void ShowNotice(const std::string& text);

}  // namespace velmarro::win32
