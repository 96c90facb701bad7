#include "tests/ui/qt/modal_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace velmarro::test_support {
namespace {

constexpr int kTickMilliseconds = 10;
constexpr int kTicksPerStep = 1000;       // the file list of a folder may take a while
constexpr int kTicksAfterLastStep = 100;  // time for the last window to go

}  // namespace

ModalDriver::ModalDriver(std::vector<ModalStep> steps) : steps_(std::move(steps)) {
  timer_.setInterval(kTickMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  timer_.start();
}

ModalDriver::~ModalDriver() { EXPECT_TRUE(Finished()) << "the drive stopped before step " << next_ + 1; }

void ModalDriver::Tick() {
  ++ticks_since_last_step_;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (Finished()) {
    if (ticks_since_last_step_ > kTicksAfterLastStep) GiveUp(modal);
    return;
  }
  if (ticks_since_last_step_ > kTicksPerStep) {
    GiveUp(modal);
    return;
  }
  if (!steps_[next_].ready(modal)) return;
  const ModalStep& step = steps_[next_++];
  ticks_since_last_step_ = 0;
  // The action may open a nested modal window (a warning, a question); it
  // runs after this tick so that the timer can go on driving meanwhile.
  QTimer::singleShot(0, modal, [act = step.act, modal] { act(modal); });
}

void ModalDriver::GiveUp(QWidget* modal) {
  ADD_FAILURE() << "unexpected or stalled window \"" << modal->windowTitle().toStdString()
                << "\" at step " << next_ + 1 << " of " << steps_.size();
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

void TypeNameAndAccept(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace velmarro::test_support
