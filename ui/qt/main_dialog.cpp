#include "ui/qt/main_dialog.h"

#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace velmarro {
namespace {

// Pixels kept free on each side of the button's label.
constexpr int kLabelMargin = 4;
// The narrowest the button's font is made; fonts are narrowed in 5 % steps.
constexpr int kNarrowestStretch = 60;

bool LabelFits(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option,
                                                        &button);
  const QFontMetrics metrics(button.font());
  return metrics.horizontalAdvance(button.text()) + 2 * kLabelMargin <= contents.width();
}

// The system's stand-in for MS Sans Serif is often wider than that face, and
// the label would touch the 150-pixel button's frame. The button's font then
// keeps its face and size but is narrowed until the label fits.
void FitLabel(QPushButton& button) {
  QFont font = button.font();
  for (int stretch = QFont::Unstretched; !LabelFits(button) && stretch > kNarrowestStretch;) {
    stretch -= 5;
    font.setStretch(stretch);
    button.setFont(font);
  }
}

// A plain widget reads as a "filler" to a screen reader; the main window
// reads as the dialog it is, named by its caption.
QAccessibleInterface* AccessibleMainDialog(const QString& /*class_name*/, QObject* object) {
  auto* dialog = dynamic_cast<MainDialog*>(object);
  return dialog != nullptr ? new QAccessibleWidget(dialog, QAccessible::Dialog) : nullptr;
}

}  // namespace

QPoint KeptOnScreen(const QRect& frame, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width()));
  const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
  return {x, y};
}

MainDialog::MainDialog(std::function<void()> press)
    : button_(new QPushButton(QStringLiteral("Create DMB Schedule File!!"), this)) {
  QAccessible::installFactory(AccessibleMainDialog);
  setWindowTitle(QStringLiteral("Velmarro"));

  // The window asks for MS Sans Serif 8 pt and the button inherits it; the
  // font system substitutes its nearest face where that one is missing.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  setFont(font);

  // resize() gives the client area; move() places the frame's corner.
  resize(370, 100);
  move(300, 300);

  button_->setGeometry(80, 10, 150, 20);
  FitLabel(*button_);
  // Not a default button, but Enter presses it while it has the focus, as
  // Space does.
  button_->setDefault(false);
  button_->setAutoDefault(true);
  QObject::connect(button_, &QPushButton::clicked, this,
                   [press = std::move(press)] { press(); });
}

void MainDialog::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The first paint comes once the window manager has framed the window.
  if (std::exchange(placed_, true)) return;
  QTimer::singleShot(0, this, [this] {
    if (QScreen* shown_on = screen()) {
      const QRect frame = frameGeometry();
      const QPoint kept = KeptOnScreen(frame, shown_on->availableGeometry());
      if (kept != frame.topLeft()) move(kept);
    }
  });
}

void MainDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::exit(0);
}

}  // namespace velmarro
