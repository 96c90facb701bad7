/*
 * Shows the system's open and save file choosers and builds the two requests the conversion run
 * uses. ShowFileChooser turns a FileChooserRequest into an OPENFILENAMEA and passes the request
 * itself through lCustData. When the chooser's dialog starts, the system calls ChooserHook, which
 * reads the owner and offsets back from that pointer and moves the chooser there. The request is
 * borrowed for the whole blocking chooser call.
 */
#include "ui/win32/file_choosers.h"

#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmarro::win32 {
namespace {

using namespace std::string_literals;

constexpr DWORD kChooserFlagsAlwaysAdded =
    OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr DWORD kExistingFileOnly = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr std::size_t kNameBufferSize = 32768;
constexpr std::size_t kLongestInitialName = 259;
constexpr const char* kStartFolder = "c:\\";

// Systems before Windows 2000 know the structure without its last three
// fields (pvReserved, dwReserved, FlagsEx).
DWORD ChooserStructSize(DWORD system_major_version) {
  return system_major_version >= 5 ? sizeof(OPENFILENAMEA) : offsetof(OPENFILENAMEA, pvReserved);
}

std::string CurrentDirectory() {
  char directory[MAX_PATH] = {};
  // When the directory cannot be read, the result is empty.
  if (GetCurrentDirectoryA(MAX_PATH, directory) == 0) return {};
  return directory;
}

}  // namespace

std::string ShowFileChooser(const FileChooserRequest& request) {
  // The list of pairs always ends in an empty pair, whatever the caller gave.
  const std::string filter = request.filter + std::string(4, '\0');
  const std::string folder = request.folder.empty() ? CurrentDirectory() : request.folder;

  std::vector<char> name(kNameBufferSize, '\0');
  // The copied name is capped at 259 characters, so the buffer always keeps a closing NUL. A
  // 300-character name keeps its first 259.
  const std::size_t initial_length = std::min(request.initial_name.size(), kLongestInitialName);
  std::copy_n(request.initial_name.begin(), initial_length, name.begin());

  OPENFILENAMEA chooser{};
  chooser.lStructSize = ChooserStructSize(request.system_major_version);
  chooser.hwndOwner = request.owner;
  chooser.lpstrFilter = filter.c_str();
  chooser.lpstrFile = name.data();
  chooser.nMaxFile = kNameBufferSize;
  chooser.lpstrInitialDir = folder.c_str();
  chooser.lpstrTitle = request.title.c_str();
  chooser.Flags = request.flags | kChooserFlagsAlwaysAdded;
  chooser.lpstrDefExt = request.default_extension.c_str();
  // The hook reads this pointer while the chooser is open. The request is still alive then,
  // because the chooser call below returns only once the chooser is closed.
  chooser.lCustData = reinterpret_cast<LPARAM>(&request);
  chooser.lpfnHook = ChooserHook;

  // A cancel and a failure both return zero, so the caller cannot tell them apart.
  const BOOL chosen = request.mode == ChooserMode::kOpen ? GetOpenFileNameA(&chooser)
                                                         : GetSaveFileNameA(&chooser);
  if (!chosen) return {};
  return name.data();
}

UINT_PTR CALLBACK ChooserHook(HWND window, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  // The hook acts only at the dialog's start; every other message is left to the chooser's own
  // handling.
  if (message != WM_INITDIALOG) return 0;
  const auto* chooser = reinterpret_cast<const OPENFILENAMEA*>(lparam);
  const auto* request = reinterpret_cast<const FileChooserRequest*>(chooser->lCustData);
  // The hook's window is a child of the chooser's own window.
  HWND chooser_window = reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_HWNDPARENT));

  // The offsets are counted from the owner's corner. With the owner at (40, 60), offsets of 100
  // place the chooser at (140, 160). Without an owner, or when its rectangle cannot be read, they
  // are screen coordinates.
  int x = request->offset_x;
  int y = request->offset_y;
  RECT owner{};
  if (request->owner != nullptr && GetWindowRect(request->owner, &owner)) {
    x += owner.left;
    y += owner.top;
  }
  SetWindowPos(chooser_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetForegroundWindow(chooser_window);
  return 1;
}

FileChooserRequest InputFileRequest(HWND owner, DWORD system_major_version) {
  FileChooserRequest request;
  request.mode = ChooserMode::kOpen;
  request.owner = owner;
  request.system_major_version = system_major_version;
  request.offset_x = 100;
  request.offset_y = 100;
  request.title = "Open File";
  request.folder = kStartFolder;
  // The "s" suffix keeps the embedded NULs; a plain string literal would stop at the first one.
  request.filter = "Text \0GL*.txt\0"s;
  request.default_extension = "txt";
  request.flags = kExistingFileOnly;
  return request;
}

FileChooserRequest OutputFileRequest(HWND owner, DWORD system_major_version) {
  FileChooserRequest request;
  request.mode = ChooserMode::kSave;
  request.owner = owner;
  request.system_major_version = system_major_version;
  request.offset_x = 100;
  request.offset_y = 100;
  request.title = "Save File";
  request.folder = kStartFolder;
  request.filter = "Comma Separated Values\0*.csv\0TEXT\0*.txt\0"s;
  request.default_extension = "txt";
  // The save chooser is asked for an existing file too; the system decides
  // what that means there.
  request.flags = kExistingFileOnly;
  return request;
}

}  // namespace velmarro::win32
