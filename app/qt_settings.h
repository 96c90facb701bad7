#pragma once

namespace velmarro {

// Points Qt's settings (QSettings, which Qt's file chooser uses to load and
// save its history, last folder and view) at a place that can neither be read
// nor created, for the whole process: the program reads no settings file and
// writes nothing but the schedule. Call before anything creates a QSettings.
void KeepQtSettingsAway();

}  // namespace velmarro
