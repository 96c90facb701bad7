#include "ui/qt/notice.h"

#include <chrono>
#include <thread>

#include <QAbstractButton>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>

namespace velmarro {
namespace {

const QString kCaption = QStringLiteral("Brannick");

// The text as the box shows it: the blank between "(error" and the code that
// ends a notice (or its first part, before "; " and what became of the
// schedule) becomes a non-breaking one, so that a wrapped notice never parts
// the code from its number.
QString TextAsShown(const std::string& text) {
  QString shown = QString::fromLocal8Bit(text);
  static const QRegularExpression kErrorCode(QStringLiteral(R"(\(error (\d+)\)(?=$|; ))"));
  shown.replace(kErrorCode, QStringLiteral("(error") + QChar(0x00A0) + QStringLiteral("\\1)"));
  return shown;
}

// A box as narrow as a short text leaves the window manager too little title
// bar for the caption ("B...ck"). The box is made at least as wide as the
// caption in the bold title font beside an icon and three buttons, each as
// wide as a title bar is high, with as much again for the space around them.
void MakeRoomForTheCaption(QMessageBox& box) {
  QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title_font.setBold(true);
  const int title_bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int width = QFontMetrics(title_font).horizontalAdvance(kCaption) + 5 * title_bar;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) {
    box.setMinimumWidth(width);
    return;
  }
  // Across the first row, with no height: it only widens the box.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0, 1,
                grid->columnCount());
}

}  // namespace

void ShowNotice(const std::string& text) {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));

  QMessageBox box(QMessageBox::NoIcon, kCaption, TextAsShown(text), QMessageBox::Ok);
  // A path may hold '<' or '&'; the notice shows it as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Some styles (Fusion) draw an icon on the OK button; the notice has none.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  MakeRoomForTheCaption(box);
  box.exec();
}

}  // namespace velmarro
