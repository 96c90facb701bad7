#pragma once

#include <optional>
#include <string>

namespace velmarro {

// The environment variables that decide which Qt platform plugin shows the
// window; an unset variable is empty.
struct DisplayEnvironment {
  std::optional<std::string> qt_qpa_platform;
  std::optional<std::string> display;
  std::optional<std::string> wayland_display;
};

// The platform to ask Qt for, or nothing to leave Qt's own choice alone.
// A platform the user named in QT_QPA_PLATFORM is kept. Otherwise, when an X
// server is reachable (DISPLAY, as XWayland provides in a Wayland session),
// X11 is asked for first: on Wayland a program may neither place its window
// nor put its choosers against it. Wayland stays the fallback when X11 fails.
std::optional<std::string> PreferredQtPlatform(const DisplayEnvironment& environment);

// Reads the process's environment and, when PreferredQtPlatform names a
// platform, sets QT_QPA_PLATFORM to it. Call before QApplication exists.
void RequestPreferredQtPlatform();

}  // namespace velmarro
