#include "ui/qt/qt_run_dialogs.h"

#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/qt/file_choosers.h"
#include "ui/qt/notice.h"

namespace velmarro {
namespace {

// The longest the main window waits for the focus to come back to it.
constexpr int kLongestWaitMilliseconds = 500;

}  // namespace

std::string QtRunDialogs::ChooseInputFile() { return velmarro::ChooseInputFile(owner_); }

std::string QtRunDialogs::ChooseOutputFile() { return velmarro::ChooseOutputFile(owner_); }

void QtRunDialogs::ShowNotice(const std::string& text) { velmarro::ShowNotice(text); }

void QtRunDialogs::RepaintMainWindow() {
  QWidget* window = owner_->window();
  // A window manager takes the closed chooser's frame off the screen a moment
  // later, then gives the main window the focus back: painted before that,
  // the window would keep a strip of the frame. Meanwhile events other than
  // the user's input are handled; input waits, as it does while converting.
  if (!window->isActiveWindow()) {
    QEventLoop loop;
    QTimer::singleShot(kLongestWaitMilliseconds, &loop, &QEventLoop::quit);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &loop, [window, &loop] {
      if (window->isActiveWindow()) loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  window->repaint();
}

}  // namespace velmarro
