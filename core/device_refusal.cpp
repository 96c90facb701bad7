/*
 * Puts platform::DeviceOfName's finding into words: a device name gets a sentence naming it, and a
 * schedule may still go to the bare null device.
 */
#include "core/device_refusal.h"

#include "core/platform/file_names.h"

namespace velmarro {

std::optional<std::string> DeviceRefusal(const std::string& name) {
  const std::optional<platform::DeviceName> device = platform::DeviceOfName(name);
  if (!device) return std::nullopt;
  return device->device + " is a device name on Windows";
}

bool NamesNullDevice(const std::string& name) {
  const std::optional<platform::DeviceName> device = platform::DeviceOfName(name);
  return device && device->bare && device->device == "NUL";
}

std::optional<std::string> ScheduleDeviceRefusal(const std::string& name) {
  // Checked first, since DeviceRefusal would refuse NUL like any other device.
  if (NamesNullDevice(name)) return std::nullopt;
  return DeviceRefusal(name);
}

}  // namespace velmarro
