/*
 * Builds and runs the two modal file choosers of a conversion run. ShowFileChooser turns a
 * FileChooserRequest into a ChooserDialog: it sets open or save mode, the default extension and
 * the file-type list, widens the columns for long texts and places the corner against the owner's
 * frame. The result is the file the dialog resolved from typed text when there is one, else Qt's
 * first selected file; a cancel gives empty text. ChooseInputFile and ChooseOutputFile fix the
 * titles, start folder, offset and file types for the game log and the schedule.
 */
#include "ui/qt/file_choosers.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "ui/qt/chooser_columns.h"
#include "ui/qt/chooser_dialog.h"

namespace velmarro {
namespace {

// Each filter reads "description (pattern)", so Qt can still match by the pattern after the
// pattern is hidden from view.
void SetFileTypes(QFileDialog& dialog, const std::vector<FileType>& types) {
  QStringList filters;
  for (const FileType& type : types) filters << type.description + " (" + type.pattern + ")";
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // Hiding the patterns also trims the descriptions ("Text " would show as
  // "Text"); put them back exactly as they are.
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (combo == nullptr) return;
  // The loop stops at the shorter of the combo and the type list, so neither is indexed past its
  // end.
  for (int i = 0; i < combo->count() && i < static_cast<int>(types.size()); ++i) {
    combo->setItemText(i, types[i].description);
  }
}

void PlaceAgainstOwner(QFileDialog& dialog, const FileChooserRequest& request) {
  QPoint corner(request.offset_x, request.offset_y);
  // With the owner's frame at (300, 300) and offsets of 100, the chooser's corner goes to (400,
  // 400).
  if (request.owner != nullptr) corner += request.owner->window()->frameGeometry().topLeft();
  dialog.move(corner);
}

}  // namespace

std::string ShowFileChooser(const FileChooserRequest& request) {
  ChooserDialog dialog(request.owner, request.title, request.folder);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const bool open = request.mode == ChooserMode::kOpen;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.default_extension);
  SetFileTypes(dialog, request.file_types);
  WidenChooserColumns(dialog);
  PlaceAgainstOwner(dialog, request);

  if (dialog.exec() != QDialog::Accepted) return {};
  // This is set only when the chooser's own typed-name rule accepted, for example GL2019 resolved
  // to GL2019.TXT.
  QString chosen = dialog.TypedChoice();
  if (chosen.isEmpty()) {
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty()) return {};
    chosen = selected.first();
  }
  // QFile::encodeName gives the path as the bytes the system uses for file names.
  return QFile::encodeName(chosen).toStdString();
}

std::string ChooseInputFile(QWidget* owner) {
  return ShowFileChooser({
      .mode = ChooserMode::kOpen,
      .owner = owner,
      .offset_x = 100,
      .offset_y = 100,
      .title = QStringLiteral("Open File"),
      .folder = QStringLiteral("/"),
      .file_types = {{QStringLiteral("Text "), QStringLiteral("GL*.txt")}},
      .default_extension = QStringLiteral("txt"),
  });
}

std::string ChooseOutputFile(QWidget* owner) {
  return ShowFileChooser({
      .mode = ChooserMode::kSave,
      .owner = owner,
      .offset_x = 100,
      .offset_y = 100,
      .title = QStringLiteral("Save File"),
      .folder = QStringLiteral("/"),
      .file_types = {{QStringLiteral("Comma Separated Values"), QStringLiteral("*.csv")},
                     {QStringLiteral("TEXT"), QStringLiteral("*.txt")}},
      .default_extension = QStringLiteral("txt"),
  });
}

}  // namespace velmarro
