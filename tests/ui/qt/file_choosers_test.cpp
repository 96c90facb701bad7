/*
 * Drives the Qt choosers ChooseInputFile and ChooseOutputFile with ModalDriver steps, each naming
 * a dialog type, an action and, where given, a condition to wait for. FileChooserTest runs its
 * checks once for each Chooser row, which gives that chooser's expected title, file types and
 * accept mode. FileTypeMatchTest checks which files each file type lists; the OpenChooserTest
 * cases cover how a typed name is found, refused or opened as a folder; the save and non-UTF-8
 * tests cover the rest. The helpers reach into the dialog by the object names fileTypeCombo,
 * fileNameEdit and treeView, and through its QFileSystemModel.
 */
#include "ui/qt/file_choosers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include "tests/support/test_files.h"
#include "tests/ui/qt/modal_driver.h"
#include "ui/qt/main_dialog.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// One parameter row: the chooser to call and what it must show.
struct Chooser {
  const char* name;
  // The chooser under test, called with the window that owns it; an empty result is a cancel.
  std::string (*choose)(QWidget* owner);
  QString title;
  QStringList file_types;
  QFileDialog::AcceptMode accept_mode;
  const char* listed_name;  // a file the first file type lists
};

// The open chooser offers one file type; the save chooser offers two, with CSV first.
const Chooser kOpenChooser{"Open", &ChooseInputFile, "Open File", {"Text "},
                           QFileDialog::AcceptOpen, "GL2019.TXT"};
const Chooser kSaveChooser{"Save", &ChooseOutputFile, "Save File",
                           {"Comma Separated Values", "TEXT"}, QFileDialog::AcceptSave,
                           "2019.csv"};

// Gives the instantiated tests the suffix Open or Save.
std::string ChooserName(const ::testing::TestParamInfo<Chooser>& info) { return info.param.name; }

// GoogleTest finds this through argument-dependent lookup and prints the chooser's title when a
// parameterized test fails.
void PrintTo(const Chooser& chooser, std::ostream* out) { *out << chooser.title.toStdString(); }

// Returns an empty list when the dialog has no combo box of that name; the null check sits in the
// loop condition.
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
  // Without a model there is nothing to list.
  if (model == nullptr) return names;
  // The model loads folders asynchronously, so rowCount stays 0 until it has read the folder;
  // callers wait in a condition step until the expected names appear.
  const QModelIndex parent = model->index(folder);
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    // Rows that are not enabled (shown greyed) are skipped, so only names the current file type
    // accepts are counted.
    if (model->flags(index).testFlag(Qt::ItemIsEnabled)) names << model->fileName(index);
  }
  names.sort();
  return names;
}

// cleanPath normalizes the folder path so it matches the form the dialog reports and the model
// indexes by.
QString FolderOf(const TempDir& dir) { return QDir::cleanPath(QString::fromStdString(dir.Path(""))); }

QString PathIn(const TempDir& dir, const char* name) {
  return QString::fromStdString(dir.Path(name));
}

class FileChooserTest : public ::testing::TestWithParam<Chooser> {
 protected:
  // The owner must be exposed on screen before a chooser positions itself against it.
  void SetUp() override {
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  // Shows the chooser under test while `steps` drive it; no chooser may
  // change the process's current directory.
  std::string Choose(std::vector<ModalStep> steps) {
    const QString directory_before = QDir::currentPath();
    ModalDriver driver(std::move(steps));
    // The driver is created first so that its steps are ready when the modal dialog opens, and it
    // lives until the call returns.
    std::string chosen = GetParam().choose(&owner_);
    EXPECT_EQ(QDir::currentPath(), directory_before);
    return chosen;
  }

  // Counts presses of the owner's button; a test expects 0 while a chooser is modal.
  int presses_ = 0;
  MainDialog owner_{[this] { ++presses_; }};
  TempDir dir_;
};

TEST_P(FileChooserTest, OpensModalInFrontAtTheMovedOwnersCornerWithTitleFolderAndTypes) {
  // A position away from the default, so the expected corner proves the chooser follows its owner.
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
    // The chooser must be the active window, not merely shown.
    in_front = QApplication::activeWindow() == dialog;
    EXPECT_EQ(dialog->acceptMode(), GetParam().accept_mode);
    // The main window takes no input meanwhile.
    QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {},
                      owner_.Button()->geometry().center());
    dialog->reject();
  })});

  EXPECT_EQ(chosen, "");
  EXPECT_EQ(title, GetParam().title);
  // Both choosers open in the root folder.
  EXPECT_EQ(folder, "/");
  EXPECT_EQ(types, GetParam().file_types);
  EXPECT_EQ(selected_type, 0);
  // The chooser's frame corner sits 100 pixels right of and 100 below the owner's frame corner.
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
  // Each of the three ways of leaving runs as its own chooser session.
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

// A full path to an existing file comes back unchanged.
TEST_P(FileChooserTest, ReturnsTheFullPathOfATypedExistingFile) {
  WriteFile(dir_.Path("GL2019.TXT"), "");
  std::string chosen = Choose({When<QFileDialog>([&](QFileDialog* dialog) {
    TypeNameAndAccept(dialog, PathIn(dir_, "GL2019.TXT"));
  })});
  EXPECT_EQ(chosen, dir_.Path("GL2019.TXT"));
}

// With GL2019.txt present, typing GL2019 must return that file's full path from both choosers.
TEST_P(FileChooserTest, AddsTxtToANameTypedWithoutExtension) {
  WriteFile(dir_.Path("GL2019.txt"), "");
  std::string chosen = Choose({When<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(FolderOf(dir_));
    TypeNameAndAccept(dialog, "GL2019");
  })});
  EXPECT_EQ(chosen, dir_.Path("GL2019.txt"));
}

TEST_P(FileChooserTest, OpensShowingTheColumnsOfItsListWhole) {
  // The whole history's size, and a date in a month with a long name.
  const std::string file = dir_.Path(GetParam().listed_name);
  WriteFile(file, "");
  // 230000000 bytes and a date 75 days back give long size and date texts for the widths to be
  // tested against.
  std::filesystem::resize_file(file, 230'000'000);
  const auto september = std::filesystem::file_time_type::clock::now() - std::chrono::days(75);
  std::filesystem::last_write_time(file, september);
  QStringList shown;
  QStringList needed;
  int columns_end = 0;
  int list_width = 0;
  // The first step moves to the folder; the second waits until the model has listed the file
  // before measuring.
  Choose({
      When<QFileDialog>([&](QFileDialog* dialog) { dialog->setDirectory(FolderOf(dir_)); }),
      When<QFileDialog>(
          [&](QFileDialog* dialog) {
            return ListedFiles(dialog, FolderOf(dir_)).contains(GetParam().listed_name);
          },
          [&](QFileDialog* dialog) {
            auto* list = dialog->findChild<QTreeView*>("treeView");
            auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex row = model->index(QString::fromStdString(file));
            const QFontMetrics metrics(list->font());
            // The horizontal focus-frame margin plus one pixel is allowed on each side of a cell's
            // text.
            const int margin =
                list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            // Column 0 is the name; the size, type and date columns are measured.
            for (int column = 1; column < model->columnCount(); ++column) {
              const QString text = row.sibling(row.row(), column).data().toString();
              shown << text + " in " + QString::number(list->columnWidth(column));
              // The larger of the column's width and the text's width plus margins, so each entry
              // in `needed` equals its entry in `shown` exactly when the column is wide enough.
              needed << text + " in " +
                            QString::number(std::max(list->columnWidth(column),
                                                     metrics.horizontalAdvance(text) + 2 * margin));
            }
            const int last = model->columnCount() - 1;
            // The right edge of the last column, in viewport coordinates; it must fit the visible
            // width so that no column is cut off or pushed out of view.
            columns_end = list->header()->sectionViewportPosition(last) + list->columnWidth(last);
            list_width = list->viewport()->width();
            dialog->reject();
          }),
  });
  // Each text against its column's width.
  EXPECT_EQ(shown.join(" | ").toStdString(), needed.join(" | ").toStdString());
  EXPECT_EQ(shown.size(), 3);
  EXPECT_LE(columns_end, list_width);
}

// Every TEST_P above runs once for the open chooser and once for the save chooser.
INSTANTIATE_TEST_SUITE_P(BothChoosers, FileChooserTest,
                         ::testing::Values(kOpenChooser, kSaveChooser), ChooserName);

// The game-log files as Retrosheet and users name them, and others beside.
class FileTypeMatchTest : public ::testing::Test {
 protected:
  // Seven empty files differing in case and extension, including a zip and a plain text file that
  // is not a game log.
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
    // The condition stores each listing it checks in `listed`, so the caller compares the last
    // listing seen.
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
    // Called with no owner window.
    choose(nullptr);
    return listed;
  }

  TempDir dir_;
};

TEST_F(FileTypeMatchTest, TheGameLogTypeMatchesGlTxtInAnyCase) {
  // In the sorted order, which is case-sensitive: GL before Gl before gl. The zip and notes.txt
  // are not listed.
  const QStringList expected = {"GL2019.TXT", "Gl2017.Txt", "gl2018.txt"};
  EXPECT_EQ(Listed(&ChooseInputFile, nullptr, expected), expected);
}

TEST_F(FileTypeMatchTest, TheScheduleTypesMatchCsvFirstThenTxtInAnyCase) {
  const QStringList csv = {"2019.csv", "OLD.CSV"};
  EXPECT_EQ(Listed(&ChooseOutputFile, nullptr, csv), csv);

  const QStringList txt = {"GL2019.TXT", "Gl2017.Txt", "gl2018.txt", "notes.txt"};
  // The Down key on the focused combo selects the second type, TEXT.
  auto pick_second_type = [](QComboBox* combo) { QTest::keyClick(combo, Qt::Key_Down); };
  EXPECT_EQ(Listed(&ChooseOutputFile, pick_second_type, txt), txt);
}

// The typed name does not exist, so a warning box appears. After it, the same chooser is still
// open and takes the existing file.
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
  // The warning names the file that was typed.
  EXPECT_TRUE(warning.contains("GL1999.TXT")) << warning.toStdString();
}

// Names typed into "Open File" as a user types them on Windows, where the
// chooser finds a file whatever the case of its extension.
TEST(OpenChooserTest, TakesATypedNameAsItIsOrWithTheDefaultExtensionInAnyCase) {
  TempDir dir;
  for (const char* name : {"GL2019.TXT", "gl2018.txt", "GL2017.TXT", "gl2017.txt", "GL2016",
                           "GL2016.TXT", "gl2015.Txt.zip"}) {
    WriteFile(dir.Path(name), "");
  }
  struct Case {
    QString typed;  // relative names are typed in the folder
    std::string chosen;
  };
  // Names typed without an extension are looked up with .txt in any case. GL2016 exists as typed,
  // so it is taken even though GL2016.TXT exists, and gl2015.Txt.zip never matches.
  const Case cases[] = {
      {PathIn(dir, "GL2019"), dir.Path("GL2019.TXT")},
      {"GL2019", dir.Path("GL2019.TXT")},
      {"gl2019", dir.Path("GL2019.TXT")},
      {"gl2018", dir.Path("gl2018.txt")},
      {PathIn(dir, "GL2018"), dir.Path("gl2018.txt")},
      // Both cases there: the one typed.
      {"GL2017", dir.Path("GL2017.TXT")},
      {"gl2017", dir.Path("gl2017.txt")},
      // A name that exists is taken as it is.
      {"GL2016", dir.Path("GL2016")},
      {"GL2019.TXT", dir.Path("GL2019.TXT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ModalDriver driver({When<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(FolderOf(dir));
      TypeNameAndAccept(dialog, c.typed);
    })});
    EXPECT_EQ(ChooseInputFile(nullptr), c.chosen);
  }
}

// ".." after a folder that is a link leads where the system takes it: out of
// the folder linked to, not back to the link's own folder, where another
// game log of the same name waits.
TEST(OpenChooserTest, ANameTypedThroughALinkIsTheFileTheSystemFinds) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("logs/2019"));
  WriteFile(dir.Path("logs/GL2019.TXT"), "the one named");
  WriteFile(dir.Path("GL2019.TXT"), "another");
  std::filesystem::create_directory_symlink(dir.Path("logs/2019"), dir.Path("link"));
  for (const char* typed : {"link/../GL2019.TXT", "link/../GL2019", "link/../gl2019"}) {
    SCOPED_TRACE(typed);
    ModalDriver driver({When<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(FolderOf(dir));
      TypeNameAndAccept(dialog, typed);
    })});
    const std::string chosen = ChooseInputFile(nullptr);
    std::error_code error;
    // equivalent compares the files rather than the path strings, since the result may still hold
    // link/..; the error_code overload returns false instead of throwing if the chosen path does
    // not exist.
    EXPECT_TRUE(std::filesystem::equivalent(chosen, dir.Path("logs/GL2019.TXT"), error))
        << chosen;
  }
}

TEST(OpenChooserTest, AnUnknownNameIsRefusedEvenWithTheDefaultExtension) {
  TempDir dir;
  WriteFile(dir.Path("GL2019.TXT"), "");
  WriteFile(dir.Path("gl2015.Txt.zip"), "");
  // No file is GL1999; gl2015 does not match gl2015.Txt.zip; GL2019.csv does not exist; and
  // GL2019.TXT/ names a folder that is not there.
  for (const char* typed : {"GL1999", "gl2015", "GL2019.csv", "GL2019.TXT/"}) {
    SCOPED_TRACE(typed);
    bool warned = false;
    ModalDriver driver({
        When<QFileDialog>([&](QFileDialog* dialog) {
          dialog->setDirectory(FolderOf(dir));
          TypeNameAndAccept(dialog, typed);
        }),
        When<QMessageBox>([&](QMessageBox* box) {
          warned = true;
          box->accept();
        }),
        When<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }),
    });
    EXPECT_EQ(ChooseInputFile(nullptr), "");
    EXPECT_TRUE(warned);
  }
}

// Reading a FIFO or a device waits for a writer that may never come: the
// chooser refuses it, typed whole or found with the default extension, and
// stays open.
TEST(OpenChooserTest, AFifoOrADeviceIsRefused) {
  TempDir dir;
  // GL2019.TXT is a FIFO here, found both by its full name and through the default extension;
  // /dev/zero is a device.
  ASSERT_EQ(::mkfifo(dir.Path("GL2019.TXT").c_str(), 0600), 0);
  for (const QString& typed : {PathIn(dir, "GL2019.TXT"), PathIn(dir, "GL2019"),
                               QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(typed.toStdString());
    QString warning;
    ModalDriver driver({
        When<QFileDialog>([&](QFileDialog* dialog) {
          dialog->setDirectory(FolderOf(dir));
          TypeNameAndAccept(dialog, typed);
        }),
        When<QMessageBox>([&](QMessageBox* box) {
          warning = box->text();
          box->accept();
        }),
        When<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }),
    });
    EXPECT_EQ(ChooseInputFile(nullptr), "");
    // Every refusal ends with the same reason.
    EXPECT_TRUE(warning.endsWith("is not a file on a disk.")) << warning.toStdString();
  }
}

TEST(OpenChooserTest, ATypedFolderIsOpened) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("logs/2019"));
  WriteFile(dir.Path("logs/2019/GL2019.TXT"), "");
  const QString logs = PathIn(dir, "logs");
  const QString season = PathIn(dir, "logs/2019");
  struct Case {
    QString shown;  // the folder the name is typed in
    QString typed;
    QString opened;
  };
  // Relative names are resolved against the folder shown; .. from logs goes back up to the temp
  // folder; absolute paths work from the root, with or without a trailing slash.
  const Case cases[] = {
      {FolderOf(dir), "logs", logs},
      {FolderOf(dir), "logs/", logs},
      {FolderOf(dir), "logs/2019", season},
      {logs, "..", FolderOf(dir)},
      {"/", logs, logs},
      {"/", logs + "/", logs},
      {"/", season + "/", season},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.shown + " / " + c.typed).toStdString());
    QString opened;
    QString left_in_field;
    ModalDriver driver({
        When<QFileDialog>([&](QFileDialog* dialog) {
          dialog->setDirectory(c.shown);
          TypeNameAndAccept(dialog, c.typed);
        }),
        When<QFileDialog>(
            [&](QFileDialog* dialog) { return dialog->directory().absolutePath() != c.shown; },
            [&](QFileDialog* dialog) {
              opened = dialog->directory().absolutePath();
              left_in_field = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
              dialog->reject();
            }),
    });
    EXPECT_EQ(ChooseInputFile(nullptr), "");
    EXPECT_EQ(opened, c.opened);
    // Opening a folder clears the name field.
    EXPECT_EQ(left_in_field, "");
  }
}

// The Open button says what Return does with the name typed: enabled where
// Return opens the file or the folder, greyed where Return refuses.
TEST(OpenChooserTest, TheOpenButtonIsEnabledExactlyWhereReturnOpens) {
  TempDir dir;
  for (const char* name : {"GL2019.TXT", "gl2017.txt"}) WriteFile(dir.Path(name), "");
  std::filesystem::create_directory(dir.Path("logs"));
  ASSERT_EQ(::mkfifo(dir.Path("GL2018.TXT").c_str(), 0600), 0);
  struct Case {
    QString typed;
    bool enabled;
  };
  // A full name is taken exactly as typed, so gl2019.txt is refused, while GL2019 and gl2017 find
  // their files in any case. GL2018 and GL2018.TXT find only a FIFO, and GL1999 finds nothing.
  const Case cases[] = {
      {"GL2017", true},      {"gl2017", true},       {"GL2019", true},
      {"GL2019.TXT", true},  {"gl2019.txt", false},  {"logs", true},
      {"logs/", true},       {PathIn(dir, "GL2017"), true},
      {"GL1999", false},     {"GL2018", false},      {"GL2018.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Starts opposite to the expected value, so the check fails if the step never ran.
    bool enabled = !c.enabled;
    ModalDriver driver({
        When<QFileDialog>([&](QFileDialog* dialog) { dialog->setDirectory(FolderOf(dir)); }),
        When<QFileDialog>(
            [&](QFileDialog* dialog) {
              return ListedFiles(dialog, FolderOf(dir)).contains("GL2019.TXT");
            },
            [&](QFileDialog* dialog) {
              dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
              // Qt looks at the button again as the folder's details come in.
              QTest::qWait(200);
              // The button is read after the wait so that it reflects the re-check.
              auto* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
              enabled = open->isEnabled();
              dialog->reject();
            }),
    });
    ChooseInputFile(nullptr);
    EXPECT_EQ(enabled, c.enabled);
  }
}

// The button opens what Return opens: gl2017.txt for GL2017.
TEST(OpenChooserTest, TheOpenButtonOpensTheFileFoundForATypedName) {
  TempDir dir;
  WriteFile(dir.Path("gl2017.txt"), "");
  ModalDriver driver({When<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(FolderOf(dir));
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("GL2017");
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
  })});
  // The button gives the same result that Return gives.
  EXPECT_EQ(ChooseInputFile(nullptr), dir.Path("gl2017.txt"));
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
  // Choosing a name writes nothing: the existing file keeps its rows and the new name is not
  // created.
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
  // A Latin-1 file name and a Latin-1 folder name, beside a folder whose name is valid UTF-8.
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
            // Typed in UTF-8, the Latin-1 name names no file on disk, so the open chooser refuses
            // it.
            TypeNameAndAccept(dialog, PathIn(dir, "GL\xC3\xA9t\xC3\xA9.TXT"));
          }),
      When<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
      }),
      When<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }),
  });
  EXPECT_EQ(ChooseInputFile(nullptr), "");
  // Only names that are valid UTF-8 are listed; the Latin-1 file and folder do not appear.
  EXPECT_EQ(listed, (QStringList{"GL2019.TXT", "Ordner \u00E4"}));
  EXPECT_TRUE(warning.contains("GL\u00E9t\u00E9.TXT")) << warning.toStdString();

  ModalDriver save_driver({When<QFileDialog>([&](QFileDialog* dialog) {
    TypeNameAndAccept(dialog, PathIn(dir, "GL\xC3\xA9t\xC3\xA9.csv"));
  })});
  // The save chooser returns the UTF-8 name as a new file's path.
  EXPECT_EQ(ChooseOutputFile(nullptr), dir.Path("GL\xC3\xA9t\xC3\xA9.csv"));
}

}  // namespace
}  // namespace velmarro
