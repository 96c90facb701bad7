#include "app/qt_settings.h"

#include <QSettings>
#include <QString>

namespace velmarro {

void KeepQtSettingsAway() {
  // A folder below a device file: it never exists, and no one, root
  // included, can make it, so every load finds nothing and every save fails
  // quietly.
  const QString nowhere = QStringLiteral("/dev/null/velmarro-keeps-no-settings");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
      QSettings::setPath(format, scope, nowhere);
    }
  }
}

}  // namespace velmarro
