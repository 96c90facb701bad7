#include "ui/qt/file_choosers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/support/test_files.h"
#include "tests/ui/qt/modal_driver.h"
#include "ui/qt/main_dialog.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

struct Chooser {
  const char* name;
  std::string (*choose)(QWidget* owner);
  QString title;
  QStringList file_types;
  QFileDialog::AcceptMode accept_mode;
};

const Chooser kOpenChooser{"Open", &ChooseInputFile, "Open File", {"Text "},
                           QFileDialog::AcceptOpen};
const Chooser kSaveChooser{"Save", &ChooseOutputFile, "Save File",
                           {"Comma Separated Values", "TEXT"}, QFileDialog::AcceptSave};

std::string ChooserName(const ::testing::TestParamInfo<Chooser>& info) { return info.param.name; }

void PrintTo(const Chooser& chooser, std::ostream* out) { *out << chooser.title.toStdString(); }

QStringList FileTypes(QFileDialog* dialog) {
  QStringList types;
  auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
  for (int i = 0; combo != nullptr && i < combo->count(); ++i) types << combo->itemText(i);
  return types;
}

// The files the chooser lists as choosable in `folder`, sorted.
QStringList ListedFiles(QFileDialog* dialog, const QString& folder) {
  QStringList names;
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (model == nullptr) return names;
  const QModelIndex parent = model->index(folder);
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    if (model->flags(index).testFlag(Qt::ItemIsEnabled)) names << model->fileName(index);
  }
  names.sort();
  return names;
}

QString FolderOf(const TempDir& dir) { return QDir::cleanPath(QString::fromStdString(dir.Path(""))); }

QString PathIn(const TempDir& dir, const char* name) {
  return QString::fromStdString(dir.Path(name));
}

class FileChooserTest : public ::testing::TestWithParam<Chooser> {
 protected:
  void SetUp() override {
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  // Shows the chooser under test while `steps` drive it; no chooser may
  // change the process's current directory.
  std::string Choose(std::vector<ModalStep> steps) {
    const QString directory_before = QDir::currentPath();
    ModalDriver driver(std::move(steps));
    std::string chosen = GetParam().choose(&owner_);
    EXPECT_EQ(QDir::currentPath(), directory_before);
    return chosen;
  }

  int presses_ = 0;
  MainDialog owner_{[this] { ++presses_; }};
  TempDir dir_;
};

TEST_P(FileChooserTest, OpensModalInFrontAtTheMovedOwnersCornerWithTitleFolderAndTypes) {
  owner_.move(420, 260);
  QApplication::processEvents();
  QString title;
  QString folder;
  QStringList types;
  int selected_type = -1;
  QPoint corner;
  bool in_front = false;
  std::string chosen = Choose({When<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    types = FileTypes(dialog);
    selected_type = dialog->findChild<QComboBox*>("fileTypeCombo")->currentIndex();
    corner = dialog->frameGeometry().topLeft();
    in_front = QApplication::activeWindow() == dialog;
    EXPECT_EQ(dialog->acceptMode(), GetParam().accept_mode);
    // The main window takes no input meanwhile.
    QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {},
                      owner_.Button()->geometry().center());
    dialog->reject();
  })});

  EXPECT_EQ(chosen, "");
  EXPECT_EQ(title, GetParam().title);
  EXPECT_EQ(folder, "/");
  EXPECT_EQ(types, GetParam().file_types);
  EXPECT_EQ(selected_type, 0);
  EXPECT_EQ(corner, owner_.frameGeometry().topLeft() + QPoint(100, 100));
  EXPECT_TRUE(in_front);
  EXPECT_EQ(presses_, 0);
}

TEST_P(FileChooserTest, CancelEscapeAndTheCloseBoxGiveEmptyText) {
  WriteFile(dir_.Path("GL2019.txt"), "");
  const std::vector<std::pair<const char*, std::function<void(QFileDialog*)>>> ways = {
      {"Cancel",
       [](QFileDialog* dialog) {
         dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
       }},
      {"Esc", [](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
      {"close box", [](QFileDialog* dialog) { dialog->close(); }},
  };
  for (const auto& [way, leave] : ways) {
    SCOPED_TRACE(way);
    // A name is ready in the field: only the way out decides.
    std::string chosen = Choose({When<QFileDialog>([&, leave = leave](QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(PathIn(dir_, "GL2019.txt"));
      leave(dialog);
    })});
    EXPECT_EQ(chosen, "");
  }
}

TEST_P(FileChooserTest, ReturnsTheFullPathOfATypedExistingFile) {
  WriteFile(dir_.Path("GL2019.TXT"), "");
  std::string chosen = Choose({When<QFileDialog>([&](QFileDialog* dialog) {
    TypeNameAndAccept(dialog, PathIn(dir_, "GL2019.TXT"));
  })});
  EXPECT_EQ(chosen, dir_.Path("GL2019.TXT"));
}

TEST_P(FileChooserTest, AddsTxtToANameTypedWithoutExtension) {
  WriteFile(dir_.Path("GL2019.txt"), "");
  std::string chosen = Choose({When<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(FolderOf(dir_));
    TypeNameAndAccept(dialog, "GL2019");
  })});
  EXPECT_EQ(chosen, dir_.Path("GL2019.txt"));
}

INSTANTIATE_TEST_SUITE_P(BothChoosers, FileChooserTest,
                         ::testing::Values(kOpenChooser, kSaveChooser), ChooserName);

// The game-log files as Retrosheet and users name them, and others beside.
class FileTypeMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"GL2019.TXT", "gl2018.txt", "Gl2017.Txt", "notes.txt", "2019.csv", "OLD.CSV", "GL2019.zip"}) {
      WriteFile(dir_.Path(name), "");
    }
  }

  // What the chooser lists in the folder once it has loaded it, after
  // `choose_type` (if any) has acted on the list of file types.
  QStringList Listed(std::string (*choose)(QWidget*),
                     std::function<void(QComboBox*)> choose_type, const QStringList& expected) {
    QStringList listed;
    ModalDriver driver({
        When<QFileDialog>([&](QFileDialog* dialog) {
          dialog->setDirectory(FolderOf(dir_));
          if (choose_type) choose_type(dialog->findChild<QComboBox*>("fileTypeCombo"));
        }),
        When<QFileDialog>(
            [&](QFileDialog* dialog) {
              listed = ListedFiles(dialog, FolderOf(dir_));
              return listed == expected;
            },
            [](QFileDialog* dialog) { dialog->reject(); }),
    });
    choose(nullptr);
    return listed;
  }

  TempDir dir_;
};

TEST_F(FileTypeMatchTest, TheGameLogTypeMatchesGlTxtInAnyCase) {
  const QStringList expected = {"GL2019.TXT", "Gl2017.Txt", "gl2018.txt"};
  EXPECT_EQ(Listed(&ChooseInputFile, nullptr, expected), expected);
}

TEST_F(FileTypeMatchTest, TheScheduleTypesMatchCsvFirstThenTxtInAnyCase) {
  const QStringList csv = {"2019.csv", "OLD.CSV"};
  EXPECT_EQ(Listed(&ChooseOutputFile, nullptr, csv), csv);

  const QStringList txt = {"GL2019.TXT", "Gl2017.Txt", "gl2018.txt", "notes.txt"};
  auto pick_second_type = [](QComboBox* combo) { QTest::keyClick(combo, Qt::Key_Down); };
  EXPECT_EQ(Listed(&ChooseOutputFile, pick_second_type, txt), txt);
}

TEST(OpenChooserTest, RefusesAFileThatDoesNotExistAndStaysOpen) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), "");
  QString warning;
  ModalDriver driver({
      When<QFileDialog>([&](QFileDialog* dialog) {
        TypeNameAndAccept(dialog, PathIn(dir, "GL1999.TXT"));
      }),
      When<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
      }),
      When<QFileDialog>([&](QFileDialog* dialog) {
        TypeNameAndAccept(dialog, PathIn(dir, "GL2019.TXT"));
      }),
  });
  EXPECT_EQ(ChooseInputFile(nullptr), dir.Path("GL2019.TXT"));
  EXPECT_TRUE(warning.contains("GL1999.TXT")) << warning.toStdString();
}

TEST(SaveChooserTest, TakesANewNameOrAnExistingFileWithoutAsking) {
  TempDir dir;
  WriteFile(dir.Path("2019.csv"), "old rows\r\n");
  for (const char* name : {"2019.csv", "2020.csv"}) {
    SCOPED_TRACE(name);
    // Any question before replacing would be one window too many.
    ModalDriver driver({When<QFileDialog>([&](QFileDialog* dialog) {
      TypeNameAndAccept(dialog, PathIn(dir, name));
    })});
    EXPECT_EQ(ChooseOutputFile(nullptr), dir.Path(name));
  }
  EXPECT_EQ(ReadFile(dir.Path("2019.csv")), "old rows\r\n");
  EXPECT_FALSE(QFileInfo::exists(PathIn(dir, "2020.csv")));
}

// Qt 6 passes over a name that is not UTF-8 (a file or folder from an old
// Latin-1 disk) when it lists a folder, and makes UTF-8 of every name typed:
// no chooser reaches such a file. The open chooser refuses its name typed in
// its letters; the save chooser takes that as the new UTF-8 name it is.
TEST(ChoosersAndNonUtf8Names, CannotReachThemAndTakeNoOtherFileForThem) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), "");
  WriteFile(dir.Path("GL\xE9t\xE9.TXT"), "");
  std::filesystem::create_directory(dir.Path("F\xF6lder"));
  std::filesystem::create_directory(dir.Path("Ordner \xC3\xA4"));
  QStringList listed;
  QString warning;
  ModalDriver open_driver({
      When<QFileDialog>([&](QFileDialog* dialog) { dialog->setDirectory(FolderOf(dir)); }),
      When<QFileDialog>(
          [&](QFileDialog* dialog) {
            listed = ListedFiles(dialog, FolderOf(dir));
            return listed.contains("GL2019.TXT");
          },
          [&](QFileDialog* dialog) {
            TypeNameAndAccept(dialog, PathIn(dir, "GL\xC3\xA9t\xC3\xA9.TXT"));
          }),
      When<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
      }),
      When<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }),
  });
  EXPECT_EQ(ChooseInputFile(nullptr), "");
  EXPECT_EQ(listed, (QStringList{"GL2019.TXT", "Ordner \u00E4"}));
  EXPECT_TRUE(warning.contains("GL\u00E9t\u00E9.TXT")) << warning.toStdString();

  ModalDriver save_driver({When<QFileDialog>([&](QFileDialog* dialog) {
    TypeNameAndAccept(dialog, PathIn(dir, "GL\xC3\xA9t\xC3\xA9.csv"));
  })});
  EXPECT_EQ(ChooseOutputFile(nullptr), dir.Path("GL\xC3\xA9t\xC3\xA9.csv"));
}

}  // namespace
}  // namespace velmarro
