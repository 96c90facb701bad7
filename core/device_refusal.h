#pragma once

// Names Windows takes for devices (CON, AUX, COM1, CONIN$, ...; see
// platform::DeviceOfName), as both programs refuse them: a port or the
// console may be read without end, and what is written to one is lost.
#include <optional>
#include <string>

namespace velmarro {

// Why `name` is not read or written, "AUX is a device name on Windows";
// none for a file's name, and for every name on POSIX.
std::optional<std::string> DeviceRefusal(const std::string& name);

// True for the null device by its bare name ("NUL", "nul:"), which takes a
// schedule and keeps nothing, as /dev/null does.
bool NamesNullDevice(const std::string& name);

// Why the schedule `name` is not written: a device's name other than the
// null device's.
std::optional<std::string> ScheduleDeviceRefusal(const std::string& name);

}  // namespace velmarro
