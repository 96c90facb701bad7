/*
 * Runs a whole conversion through the Qt dialogs: a press on the main window's button calls
 * ConversionRun with a QtRunDialogs, and a ModalDriver answers each chooser and notice in turn
 * while that call blocks. The first test cancels one open chooser, then picks the game log and an
 * output name, and checks the notices, each window's title and position, and the written schedule.
 * The second test watches the main window's paints and checks that one comes after the save
 * chooser closes but before the schedule file exists. Both use a single game log written into a
 * temporary folder.
 */
#include "ui/qt/qt_run_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QEvent>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/support/test_files.h"
#include "tests/ui/qt/modal_driver.h"
#include "ui/conversion_run.h"
#include "ui/qt/main_dialog.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// Calls `painted` for every paint of the widget it watches.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(std::function<void()> painted) : painted_(std::move(painted)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event is only observed: the base filter's result is returned, so painting goes on as
    // usual.
    if (event->type() == QEvent::Paint) painted_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> painted_;
};

// GL2019.TXT in `dir`: one game, NYA at BAL, converted to
// 1,"03/28/2019",0,"NYA","BAL",2,0.
void WriteOneGameLog(const TempDir& dir) {
  std::vector<std::string> fields = RetrosheetFields({"20190328", "0", "NYA", "BAL", "4", "2"});
  // Fields beyond the six given are left empty, so the line carries 160 fields in all.
  fields.resize(160);
  WriteFile(dir.Path("GL2019.TXT"), JoinLine(fields));
}

// One press of the button, driven through the real choosers and notices.
TEST(QtRunDialogsTest, APressConvertsTheChosenGameLogAndSaysSo) {
  TempDir dir;
  WriteOneGameLog(dir);

  // The press handler builds the dialogs and runs the conversion inside the click, so the
  // mouseClick below returns only once the whole run is over.
  MainDialog main_dialog([&main_dialog] {
    QtRunDialogs dialogs(&main_dialog);
    ConversionRun(dialogs);
  });
  main_dialog.show();
  // With the main window at 200,150 and choosers placed 100,100 from it, each chooser is expected
  // at 300,250.
  main_dialog.move(200, 150);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_dialog));

  std::vector<QString> seen;
  auto note = [&seen](QWidget* window) {
    seen.push_back(window->windowTitle() + " at " +
                   QString::number(window->frameGeometry().x()) + "," +
                   QString::number(window->frameGeometry().y()));
  };
  QString finish;
  ModalDriver driver({
      When<QFileDialog>([&](QFileDialog* dialog) {
        note(dialog);
        // Cancelling the first chooser makes the run show its "No file selected!" notice and then
        // open the chooser again.
        dialog->reject();
      }),
      When<QMessageBox>([&](QMessageBox* box) {
        note(box);
        EXPECT_EQ(box->text(), "No file selected!");
        box->accept();
      }),
      When<QFileDialog>([&](QFileDialog* dialog) {
        note(dialog);
        TypeNameAndAccept(dialog, QString::fromStdString(dir.Path("GL2019.TXT")));
      }),
      When<QFileDialog>([&](QFileDialog* dialog) {
        note(dialog);
        // No extension is typed; the file checked below is 2019.txt, so the extension is added by
        // the run.
        TypeNameAndAccept(dialog, QString::fromStdString(dir.Path("2019")));
      }),
      When<QMessageBox>([&](QMessageBox* box) {
        finish = box->text();
        box->accept();
      }),
  });
  QTest::mouseClick(main_dialog.Button(), Qt::LeftButton);

  // Every step having run by now shows the whole sequence took place inside the single click.
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(finish.toStdString(), "Finished with " + dir.Path("GL2019.TXT"));
  EXPECT_EQ(ReadFile(dir.Path("2019.txt")), "1,\"03/28/2019\",0,\"NYA\",\"BAL\",2,0\r\n");
  ASSERT_EQ(seen.size(), 4U);
  EXPECT_EQ(seen[0], "Open File at 300,250");
  // Only the caption is compared for the notice; its position is not checked.
  EXPECT_TRUE(seen[1].startsWith("Brannick"));
  EXPECT_EQ(seen[2], "Open File at 300,250");
  EXPECT_EQ(seen[3], "Save File at 300,250");
}

// The conversion handles no window events while it runs: the main window is
// painted after the last chooser has closed and before the schedule is
// written, so that nothing of the chooser stays drawn on it meanwhile.
TEST(QtRunDialogsTest, TheMainWindowIsPaintedBetweenTheSaveChooserAndTheConversion) {
  TempDir dir;
  WriteOneGameLog(dir);

  MainDialog main_dialog([&main_dialog] {
    QtRunDialogs dialogs(&main_dialog);
    ConversionRun(dialogs);
  });
  main_dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_dialog));

  bool save_chooser_closed = false;
  std::vector<std::string> paints;  // when the main window was painted
  PaintWatcher watcher([&] {
    // Paints before the save chooser closes are ignored; only those between its closing and the
    // end of the run are sorted by whether the schedule exists yet.
    if (!save_chooser_closed) return;
    paints.push_back(std::filesystem::exists(dir.Path("2019.txt")) ? "after the schedule was made"
                                                                   : "before the schedule");
  });
  main_dialog.installEventFilter(&watcher);
  ModalDriver driver({
      When<QFileDialog>([&](QFileDialog* dialog) {
        TypeNameAndAccept(dialog, QString::fromStdString(dir.Path("GL2019.TXT")));
      }),
      When<QFileDialog>([&](QFileDialog* dialog) {
        // Connecting before accepting makes the flag turn true at the moment the chooser finishes.
        QObject::connect(dialog, &QDialog::finished, [&] { save_chooser_closed = true; });
        TypeNameAndAccept(dialog, QString::fromStdString(dir.Path("2019")));
      }),
      When<QMessageBox>([&](QMessageBox* box) { box->accept(); }),
  });
  QTest::mouseClick(main_dialog.Button(), Qt::LeftButton);

  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(save_chooser_closed);
  ASSERT_FALSE(paints.empty());
  // The first paint after the chooser closed must come before the schedule is written.
  EXPECT_EQ(paints.front(), "before the schedule");
  EXPECT_EQ(ReadFile(dir.Path("2019.txt")), "1,\"03/28/2019\",0,\"NYA\",\"BAL\",2,0\r\n");
}

}  // namespace
}  // namespace velmarro
