#include "ui/qt/chooser_dialog.h"

#include <sys/stat.h>

#include <utility>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/qt/chooser_columns.h"

namespace velmarro {
namespace {

// The file in `typed`'s folder named `typed` with the default extension, in
// any case: Retrosheet names its files in upper case (GL2019.TXT), users
// often in lower. The name in the case typed wins, then the first in byte
// order; empty when there is none.
QString WithDefaultExtension(const QString& typed, const QString& extension) {
  const QString stem = QFileInfo(typed).fileName();
  if (extension.isEmpty() || stem.isEmpty() || stem.contains('.')) return {};
  const QString folder = typed.left(typed.size() - stem.size());
  const QString wanted = stem + '.' + extension;
  QString found;
  QDirIterator names(folder, QDir::Files | QDir::Hidden | QDir::System);
  while (names.hasNext()) {
    const QString name = names.nextFileInfo().fileName();
    if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const bool typed_case = name.startsWith(stem);
    const bool found_typed_case = !found.isEmpty() && found.startsWith(stem);
    if (found.isEmpty() || (typed_case && !found_typed_case) ||
        (typed_case == found_typed_case && name < found)) {
      found = name;
    }
  }
  return found.isEmpty() ? QString() : folder + found;
}

// True for a file on a disk, links followed. A FIFO or a device is no game
// log: reading one waits for a writer that may never come, and the window
// would hang.
bool IsDiskFile(const QString& path) {
  struct stat info{};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

ChooserDialog::ChooserDialog(QWidget* parent, const QString& caption, const QString& folder)
    : QFileDialog(parent, caption, folder) {
  // Qt's own chooser rather than the desktop's: its placement and behaviour
  // are ours, and it matches patterns without regard to case (GL2019.TXT).
  setOption(QFileDialog::DontUseNativeDialog);
  name_field_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Qt's own rule runs first on each change; this one then has the last word.
  if (name_field_ != nullptr) {
    connect(name_field_, &QLineEdit::textChanged, this, &ChooserDialog::ShowWhetherReturnOpens);
  }
  connect(this, &QFileDialog::directoryEntered, this, &ChooserDialog::ShowWhetherReturnOpens);
}

ChooserDialog::TypedName ChooserDialog::ReadTypedName() const {
  const QString typed = name_field_ != nullptr ? name_field_->text() : QString();
  // Several quoted names, or none, are Qt's to handle.
  if (acceptMode() != AcceptOpen || typed.isEmpty() || typed.contains('"')) return {};
  // Joined, never cleaned: ".." after a folder that is a link leads out of
  // the folder linked to, as the system takes it.
  const QString path = directory().absoluteFilePath(typed);
  const QFileInfo info(path);
  if (info.isDir()) return {TypedName::kFolder, info.absoluteFilePath()};
  const QString found = info.exists() ? path : WithDefaultExtension(path, defaultSuffix());
  if (found.isEmpty()) return {};
  return {IsDiskFile(found) ? TypedName::kFile : TypedName::kNotADiskFile, found};
}

void ChooserDialog::accept() {
  const TypedName name = ReadTypedName();
  switch (name.kind) {
    case TypedName::kLeftToQt:
      QFileDialog::accept();
      return;
    case TypedName::kFolder:
      setDirectory(name.path);
      name_field_->clear();
      // The list offered names in the folder typed; it is open now.
      if (QCompleter* completer = name_field_->completer()) completer->popup()->hide();
      return;
    case TypedName::kNotADiskFile:
      QMessageBox::warning(
          this, windowTitle(),
          tr("%1\nis not a file on a disk.").arg(QDir::toNativeSeparators(name.path)));
      return;
    case TypedName::kFile:
      typed_choice_ = name.path;
      QDialog::accept();
      return;
  }
}

void ChooserDialog::ShowWhetherReturnOpens() {
  auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (open == nullptr) return;
  if (open != open_button_) {
    // Qt sets the button's state on many occasions of its own; each change
    // is looked at again.
    open_button_ = open;
    open->installEventFilter(this);
  }
  const TypedName name = ReadTypedName();
  if (name.kind == TypedName::kLeftToQt) return;
  open->setEnabled(name.kind != TypedName::kNotADiskFile);
}

bool ChooserDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == open_button_ && event->type() == QEvent::EnabledChange) ShowWhetherReturnOpens();
  return QFileDialog::eventFilter(watched, event);
}

void ChooserDialog::paintEvent(QPaintEvent* event) {
  QFileDialog::paintEvent(event);
  // The first paint comes once the window manager has framed the chooser, so
  // that it grows from its frame's corner.
  if (std::exchange(columns_in_view_, true)) return;
  QTimer::singleShot(0, this, [this] { KeepChooserColumnsInView(*this); });
}

}  // namespace velmarro
