#include "ui/qt/notice.h"

#include <chrono>
#include <thread>

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

namespace velmarro {

void ShowNotice(const std::string& text) {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));

  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Brannick"), QString::fromLocal8Bit(text),
                  QMessageBox::Ok);
  // A path may hold '<' or '&'; the notice shows it as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Some styles (Fusion) draw an icon on the OK button; the notice has none.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.exec();
}

}  // namespace velmarro
