// Qt's file chooser loads its view, history and last folder from the user's
// settings and saves them when it closes; after KeepQtSettingsAway it does
// neither. The settings folder is a temporary XDG_CONFIG_HOME (see
// tests/support/qt_test_main.cpp).

#include "app/qt_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace velmarro {
namespace {

// Without a saved state the chooser shows details; this one asks for a list.
const QByteArray kSavedState = "[FileDialog]\nviewMode=List\n";

QString ConfigFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

QString SettingsFile() { return ConfigFolder() + QStringLiteral("/QtProject.conf"); }

void SaveState() {
  QDir(ConfigFolder()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(ConfigFolder()));
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kSavedState);
}

QByteArray SettingsFileBytes() {
  QFile file(SettingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QFileDialog::ViewMode ViewOfNewChooser() {
  QFileDialog dialog(nullptr, QStringLiteral("Open File"), QStringLiteral("/"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  return dialog.viewMode();
}

// One test, in order: Qt's own behaviour first, which shows that the saved
// state is one the chooser reads and that it writes one, then the same with
// the settings kept away. QSettings' paths are the process's, so the order
// cannot be split over tests.
TEST(KeepQtSettingsAwayTest, FileChooserNeitherLoadsNorSavesItsState) {
  SaveState();
  ASSERT_EQ(ViewOfNewChooser(), QFileDialog::List)
      << "the chooser did not load the saved state: this test would show nothing";
  EXPECT_NE(SettingsFileBytes(), kSavedState) << "the chooser did not save its state";

  KeepQtSettingsAway();

  SaveState();
  EXPECT_EQ(ViewOfNewChooser(), QFileDialog::Detail);
  EXPECT_EQ(SettingsFileBytes(), kSavedState);

  QFile::remove(SettingsFile());
  ViewOfNewChooser();
  EXPECT_EQ(QDir(ConfigFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
}

}  // namespace
}  // namespace velmarro
