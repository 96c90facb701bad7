// The desktop program `velmarro`: one window whose button converts a game log
// into a schedule file. Closing the window ends it with exit code 0; failing
// to start (no display, for instance) ends it with 255.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QByteArray>
#include <QMessageLogContext>
#include <QString>

#include "app/qt_platform_choice.h"
#include "app/qt_settings.h"
#include "ui/conversion_run.h"
#include "ui/qt/main_dialog.h"
#include "ui/qt/qt_run_dialogs.h"

namespace {

constexpr int kStartUpFailed = 255;

// Qt reports what it cannot go on from (no display to connect to, among
// others) as a fatal message and would then abort; the program ends with 255
// instead.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::fprintf(stderr, "velmarro: %s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(kStartUpFailed);
}

int RunProgram(char* program_name) {
  // Command-line arguments are not read: Qt gets only the program's name.
  int qt_argc = 1;
  char* qt_argv[] = {program_name, nullptr};
  velmarro::RequestPreferredQtPlatform();
  velmarro::KeepQtSettingsAway();
  // Ties the window to the installed desktop entry and its icon.
  QApplication::setDesktopFileName(QStringLiteral(VELMARRO_APP_ID));
  QApplication application(qt_argc, qt_argv);

  // The main dialog's window owns the choosers of every run it starts.
  velmarro::MainDialog main_dialog([&main_dialog] {
    velmarro::QtRunDialogs dialogs(&main_dialog);
    velmarro::ConversionRun(dialogs);
  });
  main_dialog.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(EndOnFatalMessage);
  char fallback_name[] = "velmarro";
  try {
    return RunProgram(argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmarro: %s\n", error.what());
    return kStartUpFailed;
  }
}
