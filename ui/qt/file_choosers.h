#pragma once

#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace velmarro {

enum class ChooserMode { kOpen, kSave };

// One entry of a chooser's list of file types. Only the description is
// shown; the pattern is matched against names without regard to case.
struct FileType {
  QString description;
  QString pattern;
};

// The parameters of one file chooser.
struct FileChooserRequest {
  // Open accepts only an existing file; save accepts any name and replaces
  // an existing file without asking.
  ChooserMode mode = ChooserMode::kOpen;
  // The window the chooser belongs to and is placed against; may be null.
  QWidget* owner = nullptr;
  // The chooser's top-left corner, measured from the top-left corner of the
  // owner's frame (from the screen's corner without an owner).
  int offset_x = 0;
  int offset_y = 0;
  QString title;
  QString folder;  // shown first
  std::vector<FileType> file_types;  // the first one is selected
  QString default_extension;  // added to a name typed without one
};

// Shows the chooser modally and returns the full path of the chosen file, or
// empty text when the user cancelled or closed it. The process's current
// directory is left as it was.
std::string ShowFileChooser(const FileChooserRequest& request);

// "Open File": asks for the game log.
std::string ChooseInputFile(QWidget* owner);

// "Save File": asks for the schedule file.
std::string ChooseOutputFile(QWidget* owner);

}  // namespace velmarro
