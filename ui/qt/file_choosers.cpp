#include "ui/qt/file_choosers.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace velmarro {
namespace {

// The file in `typed`'s folder named `typed` with the default extension, in
// any case: Retrosheet names its files in upper case (GL2019.TXT), users
// often in lower. The name in the case typed wins; empty when there is none.
QString WithDefaultExtension(const QFileInfo& typed, const QString& extension) {
  if (extension.isEmpty() || typed.fileName().isEmpty() || typed.fileName().contains('.')) {
    return {};
  }
  const QString wanted = typed.fileName() + '.' + extension;
  QString found;
  QDirIterator names(typed.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
  while (names.hasNext()) {
    const QString name = names.nextFileInfo().fileName();
    if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const bool typed_case = name.startsWith(typed.fileName());
    const bool found_typed_case = !found.isEmpty() && found.startsWith(typed.fileName());
    // Among several, the one in the case typed, then the first in byte order.
    if (found.isEmpty() || (typed_case && !found_typed_case) ||
        (typed_case == found_typed_case && name < found)) {
      found = name;
    }
  }
  return found.isEmpty() ? QString() : typed.absoluteDir().filePath(found);
}

// Qt's own chooser. A name typed into an open chooser is understood as the
// Windows chooser understands it: an existing name as it is, else the name
// with the default extension in any case, and a folder (relative to the one
// shown, or absolute, with or without a trailing slash) is opened. Anything
// else, and every name a save chooser is given, is left to Qt, which warns
// when a file to open was not found.
class Chooser final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The file accepted by the name typed; empty when Qt's own rules chose.
  const QString& TypedChoice() const { return typed_choice_; }

  void accept() override {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit != nullptr ? edit->text() : QString();
    // Several quoted names, or none, are Qt's to handle.
    if (acceptMode() != AcceptOpen || typed.isEmpty() || typed.contains('"')) {
      QFileDialog::accept();
      return;
    }
    const QFileInfo info(directory().absoluteFilePath(typed));
    if (info.isDir()) {
      setDirectory(info.absoluteFilePath());
      edit->clear();
      return;
    }
    const QString found =
        info.exists() ? info.absoluteFilePath() : WithDefaultExtension(info, defaultSuffix());
    if (found.isEmpty()) {
      QFileDialog::accept();
      return;
    }
    typed_choice_ = QDir::cleanPath(found);
    QDialog::accept();
  }

 private:
  QString typed_choice_;
};

void SetFileTypes(QFileDialog& dialog, const std::vector<FileType>& types) {
  QStringList filters;
  for (const FileType& type : types) filters << type.description + " (" + type.pattern + ")";
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // Hiding the patterns also trims the descriptions ("Text " would show as
  // "Text"); put them back exactly as they are.
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (combo == nullptr) return;
  for (int i = 0; i < combo->count() && i < static_cast<int>(types.size()); ++i) {
    combo->setItemText(i, types[i].description);
  }
}

void PlaceAgainstOwner(QFileDialog& dialog, const FileChooserRequest& request) {
  QPoint corner(request.offset_x, request.offset_y);
  if (request.owner != nullptr) corner += request.owner->window()->frameGeometry().topLeft();
  dialog.move(corner);
}

}  // namespace

std::string ShowFileChooser(const FileChooserRequest& request) {
  // Qt's own chooser rather than the desktop's: its placement and behaviour
  // are ours, and it matches patterns without regard to case (GL2019.TXT).
  Chooser dialog(request.owner, request.title, request.folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const bool open = request.mode == ChooserMode::kOpen;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.default_extension);
  SetFileTypes(dialog, request.file_types);
  PlaceAgainstOwner(dialog, request);

  if (dialog.exec() != QDialog::Accepted) return {};
  QString chosen = dialog.TypedChoice();
  if (chosen.isEmpty()) {
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty()) return {};
    chosen = selected.first();
  }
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
