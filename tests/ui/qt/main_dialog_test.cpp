/*
 * Checks the Qt main window against fixed expectations: its caption, place, size, button geometry
 * and font, window flags, accessibility tree, and how clicks, keys and closing behave. The fixture
 * shows a MainDialog whose press callback counts into presses_, so each test drives the button
 * through QTest and then reads that counter. SetUp waits until the window is exposed before any
 * test body runs. KeptOnScreen is tested on its own as a pure function of two rectangles. The
 * close test builds its own dialog on each pass, because closing has to end the application's
 * event loop run by exec.
 */
#include "ui/qt/main_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <utility>

namespace velmarro {
namespace {

class MainDialogTest : public ::testing::Test {
 protected:
  // Geometry, focus and input checks need a mapped window, so the test stops here if the window is
  // never exposed.
  void SetUp() override {
    dialog_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  }

  // Keys reach the window as the window system delivers them: to the widget
  // with the focus.
  void PressKeyOnFocusedButton(Qt::Key key) {
    // Activating the window and focusing the button, then waiting until the window is active,
    // makes the key land on the button. Sending it to the window handle routes it through Qt's
    // normal delivery to the focus widget rather than straight to the button.
    dialog_.activateWindow();
    dialog_.Button()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    QTest::keyClick(dialog_.windowHandle(), key);
  }

  int presses_ = 0;
  // Members are initialised in declaration order, so presses_ already exists before the dialog's
  // callback can ever run.
  MainDialog dialog_{[this] { ++presses_; }};
};

TEST_F(MainDialogTest, ShowsItsCaptionGeometryAndButton) {
  EXPECT_EQ(dialog_.windowTitle(), "Velmarro");
  // frameGeometry includes the window manager's frame, so its outer corner is at 300,300, while
  // size() is the inside area of 370 by 100.
  EXPECT_EQ(dialog_.frameGeometry().topLeft(), QPoint(300, 300));
  EXPECT_EQ(dialog_.size(), QSize(370, 100));

  QPushButton* button = dialog_.Button();
  EXPECT_EQ(button->text(), "Create DMB Schedule File!!");
  EXPECT_EQ(button->geometry(), QRect(80, 10, 150, 20));
  // Not a default button: it is drawn as one only while it has the focus.
  button->clearFocus();
  EXPECT_FALSE(button->isDefault());
  EXPECT_EQ(button->font().family(), "MS Sans Serif");
  EXPECT_EQ(button->font().pointSize(), 8);
  EXPECT_EQ(button->font().weight(), QFont::Normal);
  EXPECT_FALSE(button->font().italic());
}

TEST_F(MainDialogTest, TheButtonsLabelSitsInsideItsFrame) {
  QPushButton* button = dialog_.Button();
  QStyleOptionButton option;
  // The option is filled from the button the way the style fills it for painting, so the contents
  // rectangle is the area the style really leaves for the label.
  option.initFrom(button);
  option.text = button->text();
  const QRect contents =
      button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const QFontMetrics metrics(button->font());
  // A pixel or two of the button's face on each side of the label.
  EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * 2, contents.width());
  EXPECT_LE(metrics.height(), contents.height());
  EXPECT_TRUE(contents.isValid());
  EXPECT_TRUE(button->rect().contains(contents));
}

TEST_F(MainDialogTest, HasTheDecorationsOfAResizableMainWindow) {
  const Qt::WindowFlags flags = dialog_.windowFlags();
  // WindowType_Mask strips the hint flags, leaving only the window type to compare.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_FALSE(flags.testFlag(Qt::CustomizeWindowHint));  // the full set: title, menu, boxes
  // Differing minimum and maximum sizes are what let the user resize the window.
  EXPECT_NE(dialog_.minimumSize(), dialog_.maximumSize());
}

TEST_F(MainDialogTest, AScreenReaderReadsADialogNamedByItsCaptionWithItsButton) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Dialog);
  EXPECT_EQ(window->text(QAccessible::Name), "Velmarro");
  // The dialog must expose exactly one accessible child, so child(0) below is the button.
  ASSERT_EQ(window->childCount(), 1);
  EXPECT_EQ(window->child(0)->role(), QAccessible::Button);
  EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Create DMB Schedule File!!");
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog_.Button());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::PushButton);
}

// The frame keeps its place where it fits; else it moves no further than it
// must to lie on the screen.
TEST(KeptOnScreenTest, MovesAFrameOnlyAsFarAsTheScreenNeeds) {
  const QRect small_screen(0, 0, 640, 400);  // 1280 x 800 at twice the scale
  const QRect right_screen(1280, 0, 1024, 768);  // a second monitor
  struct Case {
    const char* what;
    QRect frame;
    QRect screen;
    QPoint kept;
  };
  // For "past the right and bottom", the 374 by 125 frame on the 640 by 400 screen ends up at 640
  // - 374 = 266 and 400 - 125 = 275. A frame larger than the screen is pinned to the screen's
  // origin instead.
  const Case cases[] = {
      {"fits", QRect(300, 300, 374, 125), QRect(0, 0, 1280, 1024), QPoint(300, 300)},
      {"fits exactly", QRect(266, 275, 374, 125), small_screen, QPoint(266, 275)},
      {"past the right and bottom", QRect(300, 300, 374, 125), small_screen, QPoint(266, 275)},
      {"past the right only", QRect(300, 10, 374, 125), small_screen, QPoint(266, 10)},
      {"left of the screen", QRect(-50, 300, 374, 125), right_screen, QPoint(1280, 300)},
      {"inside a screen off the origin", QRect(1580, 300, 374, 125), right_screen,
       QPoint(1580, 300)},
      {"larger than the screen", QRect(300, 300, 800, 500), small_screen, QPoint(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SCOPED_TRACE tags any failure with the case's name, so a failing row can be identified.
    EXPECT_EQ(KeptOnScreen(c.frame, c.screen), c.kept);
  }
}

TEST_F(MainDialogTest, ResizingOrMaximizingLeavesTheButtonInPlace) {
  dialog_.resize(700, 400);
  // Processing events lets the resize and its layout run before the button's geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(dialog_.Button()->geometry(), QRect(80, 10, 150, 20));
  dialog_.showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(dialog_.Button()->geometry(), QRect(80, 10, 150, 20));
}

TEST_F(MainDialogTest, AClickPressesTheButtonOnceEachTime) {
  // QTest::mouseClick delivers the press and release at once, so the counter has already moved
  // when the next line runs.
  QTest::mouseClick(dialog_.Button(), Qt::LeftButton);
  EXPECT_EQ(presses_, 1);
  QTest::mouseClick(dialog_.Button(), Qt::LeftButton);
  EXPECT_EQ(presses_, 2);
}

TEST_F(MainDialogTest, SpaceEnterAndReturnPressTheFocusedButton) {
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_Space, "Space"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Return, "Return"}};
  for (const auto& [key, name] : keys) {
    SCOPED_TRACE(name);
    // Counting from before each key keeps the three keys independent, since presses_ carries over
    // between loop passes.
    const int before = presses_;
    PressKeyOnFocusedButton(key);
    EXPECT_EQ(presses_, before + 1);
  }
}

TEST_F(MainDialogTest, EscapeNeitherPressesNorCloses) {
  PressKeyOnFocusedButton(Qt::Key_Escape);
  // This gives any close that Escape might trigger a chance to happen before visibility is
  // checked.
  QApplication::processEvents();
  EXPECT_EQ(presses_, 0);
  EXPECT_TRUE(dialog_.isVisible());
}

TEST(MainDialogCloseTest, ClosingEndsTheEventLoopWithZeroBeforeAnyPressOrAfterSeveral) {
  // Zero presses and three presses show that closing does not depend on whether the button was
  // used.
  for (int presses : {0, 3}) {
    SCOPED_TRACE(std::to_string(presses) + " presses");
    // The callback does nothing; only the close behaviour is under test here.
    MainDialog dialog([] {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int press = 0; press < presses; ++press) {
      QTest::mouseClick(dialog.Button(), Qt::LeftButton);
    }
    // A zero-delay single shot runs only once exec below has started the loop, so the close
    // happens inside it.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    // Should the close not end the loop, this does, with another code.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // After five seconds the fallback exits with 1, so a close that fails to end the loop turns
    // into a failed expectation instead of a hang.
    fallback.start(5000);

    // exec returns here only once the loop has ended, and 0 shows it was the close that ended it.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
}  // namespace velmarro
