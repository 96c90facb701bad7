/*
 * Chooses the Qt platform plugin to request from the display variables of the process environment.
 * RequestPreferredQtPlatform reads three variables and hands them to PreferredQtPlatform, which
 * makes the choice. It writes QT_QPA_PLATFORM only when a choice comes back.
 */
#include "app/qt_platform_choice.h"

#include <cstdlib>

namespace velmarro {
namespace {

// A variable that is unset and one set to the empty string both count as not set.
bool IsSet(const std::optional<std::string>& value) { return value && !value->empty(); }

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> PreferredQtPlatform(const DisplayEnvironment& environment) {
  if (IsSet(environment.qt_qpa_platform) || !IsSet(environment.display)) return std::nullopt;
  // Qt tries the platforms of a ';'-separated list in order.
  if (IsSet(environment.wayland_display)) return "xcb;wayland";
  return "xcb";
}

void RequestPreferredQtPlatform() {
  const std::optional<std::string> platform = PreferredQtPlatform({
      .qt_qpa_platform = Variable("QT_QPA_PLATFORM"),
      .display = Variable("DISPLAY"),
      .wayland_display = Variable("WAYLAND_DISPLAY"),
  });
  // Overwriting is harmless here: a choice comes back only when QT_QPA_PLATFORM is unset or empty.
  if (platform) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

}  // namespace velmarro
