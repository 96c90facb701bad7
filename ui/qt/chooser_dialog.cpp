#include "ui/qt/chooser_dialog.h"

#include <sys/stat.h>

#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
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

void ChooserDialog::accept() {
  auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString typed = edit != nullptr ? edit->text() : QString();
  // Several quoted names, or none, are Qt's to handle.
  if (acceptMode() != AcceptOpen || typed.isEmpty() || typed.contains('"')) {
    QFileDialog::accept();
    return;
  }
  // Joined, never cleaned: ".." after a folder that is a link leads out of
  // the folder linked to, as the system takes it.
  const QString path = directory().absoluteFilePath(typed);
  const QFileInfo info(path);
  if (info.isDir()) {
    setDirectory(info.absoluteFilePath());
    edit->clear();
    return;
  }
  const QString found = info.exists() ? path : WithDefaultExtension(path, defaultSuffix());
  if (found.isEmpty()) {
    QFileDialog::accept();
    return;
  }
  if (!IsDiskFile(found)) {
    QMessageBox::warning(this, windowTitle(),
                         tr("%1\nis not a file on a disk.").arg(QDir::toNativeSeparators(found)));
    return;
  }
  typed_choice_ = found;
  QDialog::accept();
}

void ChooserDialog::paintEvent(QPaintEvent* event) {
  QFileDialog::paintEvent(event);
  // The first paint comes once the window manager has framed the chooser, so
  // that it grows from its frame's corner.
  if (std::exchange(columns_in_view_, true)) return;
  QTimer::singleShot(0, this, [this] { KeepChooserColumnsInView(*this); });
}

}  // namespace velmarro
