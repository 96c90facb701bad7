#include "ui/qt/main_dialog.h"

#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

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

}  // namespace

MainDialog::MainDialog(std::function<void()> press)
    : button_(new QPushButton(QStringLiteral("Create DMB Schedule File!!"), this)) {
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

void MainDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::exit(0);
}

}  // namespace velmarro
