#pragma once

#include <windows.h>

#include <string>

namespace velmarro::win32 {

enum class ChooserMode { kOpen, kSave };

// The parameters of one file chooser.
struct FileChooserRequest {
  ChooserMode mode = ChooserMode::kOpen;
  HWND owner = nullptr;
  // Systems before Windows 2000 (5) know a shorter chooser structure.
  DWORD system_major_version = 0;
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

// "Open File": an existing game log (GL*.txt).
FileChooserRequest InputFileRequest(HWND owner, DWORD system_major_version);

// "Save File": the schedule file (*.csv or *.txt).
FileChooserRequest OutputFileRequest(HWND owner, DWORD system_major_version);

}  // namespace velmarro::win32
