/*
 * Checks ShowNotice, which shows a blocking message box, by pairing each call with a ModalDriver
 * that inspects and dismisses the box from a timer while the call waits. Each step copies what it
 * needs into locals, and the test asserts on them only after ShowNotice returns. The driver's
 * destructor fails the test if the box never came up. The tests cover the caption, the single OK
 * button and the missing icons (under a style that would otherwise draw them), plain-text display
 * of markup, wrapping around an error code, width for the caption, every way of dismissing the
 * box, and application modality.
 */
#include "ui/qt/notice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTextLayout>

#include "tests/ui/qt/modal_driver.h"
#include "ui/qt/main_dialog.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// A style that draws icons on dialog buttons, as Fusion does on a desktop.
class ButtonIconsStyle : public QProxyStyle {
 public:
  ButtonIconsStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // This hint alone is forced on; every other hint falls through to Fusion unchanged.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

TEST(NoticeTest, ShowsTheTextCaptionedBrannickWithOneOkButtonAndNoIcon) {
  const QString usual_style = QApplication::style()->name();
  // QApplication takes ownership of the new style. Only the name of the previous style is kept, so
  // that it can be restored by name afterwards.
  QApplication::setStyle(new ButtonIconsStyle);
  QString caption;
  QString text;
  QList<QAbstractButton*> buttons;
  // Both values start opposite to what is expected, so the expectations fail if the driver's step
  // never ran.
  bool ok_has_icon = true;
  QMessageBox::Icon icon = QMessageBox::Critical;
  // The driver is made before ShowNotice, so its timer is already running when ShowNotice blocks
  // in the box's own event loop.
  ModalDriver driver({When<QMessageBox>([&](QMessageBox* box) {
    caption = box->windowTitle();
    text = box->text();
    buttons = box->buttons();
    ok_has_icon = !box->button(QMessageBox::Ok)->icon().isNull();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  })});

  ShowNotice("Finished with /home/ana/GL2019.TXT");
  QApplication::setStyle(usual_style);

  EXPECT_EQ(caption, "Brannick");
  EXPECT_EQ(text, "Finished with /home/ana/GL2019.TXT");
  EXPECT_EQ(buttons.size(), 1);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_FALSE(ok_has_icon);
}

TEST(NoticeTest, ShowsMarkupInAPathAsPlainText) {
  QString shown;
  ModalDriver driver({When<QMessageBox>([&](QMessageBox* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) {
      // The text counts only if the label shows it as plain text; otherwise shown becomes empty
      // and the comparison below fails.
      if (label->text().contains("GL")) shown = label->textFormat() == Qt::PlainText ? label->text() : "";
    }
    box->accept();
  })});

  ShowNotice("Finished with /tmp/<b>GL2019</b>.TXT");

  EXPECT_EQ(shown, "Finished with /tmp/<b>GL2019</b>.TXT");
}

// The lines `label` shows its text in, wrapped at its width as it wraps it.
QStringList LinesOf(const QLabel* label) {
  // The layout is built from the label's own text and font, so it breaks lines where the label
  // itself would.
  QTextLayout layout(label->text(), label->font());
  QTextOption option;
  option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Each line is given the width of the label's contents rect, which is where the label wraps.
    line.setLineWidth(label->contentsRect().width());
    // textStart and textLength pick out exactly the characters that ended up on this line.
    lines << label->text().mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

TEST(NoticeTest, AWrappedNoticeKeepsItsErrorCodeOnOneLineAndItsOwnText) {
  // Paths of every length move the line's end across the code, which ends
  // the notice or its first part.
  for (const char* after : {"", "; /home/ana/dmb/2019.csv is left as it was"}) {
    // Lengths 1 to 70 slide the wrap point across "(error 76)", so at some length it would
    // otherwise fall between the word and the number.
    for (int length = 1; length <= 70; ++length) {
      const std::string text = "Could not write /home/ana/dmb/" + std::string(length, 'a') +
                               ".csv: the folder does not exist (error 76)" + after;
      SCOPED_TRACE(text);
      QString shown;
      QStringList lines;
      ModalDriver driver({When<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        lines = LinesOf(box->findChild<QLabel*>("qt_msgbox_label"));
        box->accept();
      })});

      ShowNotice(text);

      // Only the blank before the number is another: it looks the same.
      EXPECT_EQ(QString(shown).replace(QChar(0x00A0), ' ').toStdString(), text);
      ASSERT_FALSE(lines.isEmpty());
      // Exactly one wrapped line must contain "(error", the no-break space and "76)" together, so
      // the code never straddles a break.
      EXPECT_TRUE(lines.filter(QStringLiteral("(error") + QChar(0x00A0) + "76)").size() == 1)
          << lines.join('|').toStdString();
    }
  }
}

TEST(NoticeTest, AShortNoticeIsWideEnoughForItsCaption) {
  // The window manager's title bar holds the caption, in the bold title font,
  // beside at least an icon and three buttons as wide as the bar is high.
  QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title_font.setBold(true);
  // The caption's width is measured in the same bold title font the window manager would use.
  const int caption = QFontMetrics(title_font).horizontalAdvance("Brannick");
  for (const char* text : {"No file selected!", "No filename provided or selected!"}) {
    SCOPED_TRACE(text);
    int width = 0;
    int title_bar = 0;
    ModalDriver driver({When<QMessageBox>([&](QMessageBox* box) {
      width = box->width();
      title_bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      box->accept();
    })});

    ShowNotice(text);

    EXPECT_GT(title_bar, 0);
    // For example, with a 60-pixel caption and a 30-pixel title bar, the box must be at least 60 +
    // 4 * 30 = 180 pixels wide.
    EXPECT_GE(width, caption + 4 * title_bar);
  }
}

TEST(NoticeTest, OkEnterEscapeAndTheCloseBoxDismissIt) {
  const std::vector<std::pair<const char*, std::function<void(QMessageBox*)>>> ways = {
      {"OK", [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }},
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
      {"close box", [](QMessageBox* box) { box->close(); }},
  };
  for (const auto& [way, dismiss] : ways) {
    SCOPED_TRACE(way);
    bool shown = false;
    // dismiss is copied into the lambda because a structured binding cannot be captured by the
    // reference default in this mode.
    ModalDriver driver({When<QMessageBox>([&, dismiss = dismiss](QMessageBox* box) {
      shown = true;
      dismiss(box);
    })});
    ShowNotice("No file selected!");
    // shown proves the driver's step ran; that ShowNotice returned at all proves this way of
    // dismissing worked.
    EXPECT_TRUE(shown);
  }
}

TEST(NoticeTest, TheMainWindowTakesNoInputWhileItIsUp) {
  int presses = 0;
  MainDialog main_dialog([&presses] { ++presses; });
  main_dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_dialog));
  Qt::WindowModality modality = Qt::NonModal;
  ModalDriver driver({When<QMessageBox>([&](QMessageBox* box) {
    modality = box->windowModality();
    // The click and the Space key are sent to the main window while the box is up; being
    // application-modal, the box must block both.
    QTest::mouseClick(main_dialog.windowHandle(), Qt::LeftButton, {},
                      main_dialog.Button()->geometry().center());
    QTest::keyClick(main_dialog.windowHandle(), Qt::Key_Space);
    box->accept();
  })});

  ShowNotice("No filename provided or selected!");

  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(presses, 0);
  // The same click reaches the button once the notice is gone.
  QTest::mouseClick(main_dialog.windowHandle(), Qt::LeftButton, {},
                    main_dialog.Button()->geometry().center());
  // The count moves from 0 to 1 only after the box is gone, which shows the earlier input was
  // blocked, not lost through a wrong position.
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace velmarro
