#include "ui/qt/main_dialog.h"

#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QPushButton>

namespace velmarro {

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
