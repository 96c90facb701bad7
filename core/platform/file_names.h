#pragma once

#include <filesystem>
#include <optional>
#include <string>

// How a file's name, as the programs hold it, becomes a std::filesystem::path
// to take apart or put together, and back. A name is text in the system's
// own encoding for file names: any bytes but NUL and '/' between slashes on
// POSIX; on Windows the ANSI code page, which the ANSI calls take (UTF-8
// where the program's manifest is honoured, Windows 10 version 1903 on).
// std::filesystem's own conversions of narrow text on Windows (its bytes
// read as Latin-1 going in, written as UTF-8 coming out) agree with neither,
// so a name never passes through them: every path made from a name and
// every name made from a path goes through these two.
namespace velmarro::platform {

std::filesystem::path PathOfName(const std::string& name);

// On Windows a character the code page has no place for becomes '?', which no
// file's name holds: the name then reaches no file rather than another one.
std::string NameOfPath(const std::filesystem::path& path);

// A device that a name stands for wherever it is, as the last component of
// a path: on Windows CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (and
// COM¹, COM², COM³, LPT¹, LPT², LPT³), and the console's CONIN$ and CONOUT$,
// in any case, with any extension, with spaces before the extension or the
// end, and with a colon after it ("COM1:"). Windows 10 and older, and wine,
// open the device for such a name, not a file (`aux.csv` and
// `C:\games\CON .txt` are devices there), unless the path begins with \\?\,
// which turns no name into a device.
struct DeviceName {
  std::string device;  // its own name in upper case: "AUX"
  bool bare = false;   // nothing follows it but what Windows drops: spaces, dots, colons
};

// The device `name` stands for; none on POSIX, where every name is a file's
// and a device is reached only through its path under /dev.
std::optional<DeviceName> DeviceOfName(const std::string& name);

}  // namespace velmarro::platform
