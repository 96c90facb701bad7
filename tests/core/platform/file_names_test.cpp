// Names taken apart and put together: a name's text comes back as it went
// in, and on Windows a character the ANSI code page cannot hold never turns
// into another name's letter; and the names Windows takes for devices. The
// test programs carry no manifest, so under wine they run with
// Windows-1252, as a western Windows before 1903 does.

#include "core/platform/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace velmarro::platform {
namespace {

// As velmarro-convert derives a schedule's name and joins -o's folder.
std::string ScheduleIn(const std::string& folder, const std::string& game_log) {
  std::filesystem::path name = PathOfName(game_log).filename();
  name.replace_extension(".csv");
  return NameOfPath(PathOfName(folder) / name);
}

#ifdef _WIN32

TEST(FileNames, NamesInTheCodePageKeepTheirBytes) {
  ASSERT_EQ(GetACP(), 1252u);
  // ë and ß in Windows-1252, and bytes 0x80 to 0x9F, which Latin-1 would
  // read as other characters (0x80 is the euro sign here).
  const std::string folder = "M\xFCller \x80";
  const std::string game_log = folder + "\\Zo\xEB \xDF GL2019.TXT";
  EXPECT_EQ(PathOfName(game_log).native(), L"M\u00FCller \u20AC\\Zo\u00EB \u00DF GL2019.TXT");
  EXPECT_EQ(NameOfPath(PathOfName(game_log)), game_log);
  EXPECT_EQ(NameOfPath(PathOfName(game_log).parent_path()), folder);
  EXPECT_EQ(ScheduleIn(folder, game_log), folder + "\\Zo\xEB \xDF GL2019.csv");
}

TEST(FileNames, ALetterOutsideTheCodePageIsNeverAnotherLetter) {
  ASSERT_EQ(GetACP(), 1252u);
  // Best fit would give "lodz" and "Omega": names of other files.
  EXPECT_EQ(NameOfPath(L"\u0142\u00F3d\u017A.csv"), std::string("?\xF3") + "d?.csv");
  EXPECT_EQ(NameOfPath(L"\u03A9mega \u0414"), "?mega ?");
  EXPECT_EQ(NameOfPath(L"\U0001F3DF"), "??");
}

#else

TEST(FileNames, AnyBytesAreKeptAsTheyAre) {
  // A name from an old Latin-1 disk is not UTF-8; it stays what it is.
  for (const std::string folder : {"/srv/M\xFCller", "/srv/Müller", "rel/\xFF\xFE"}) {
    const std::string game_log = folder + "/Zo\xEB GL2019.TXT";
    EXPECT_EQ(NameOfPath(PathOfName(game_log)), game_log);
    EXPECT_EQ(NameOfPath(PathOfName(game_log).parent_path()), folder);
    EXPECT_EQ(ScheduleIn(folder, game_log), folder + "/Zo\xEB GL2019.csv");
  }
}

#endif

struct DeviceCase {
  std::string name;
  std::string device;  // empty: a file's name
  bool bare = false;
};

// The names Windows opens as devices, wherever they are; on Windows 1252
// the superscript 1 is the byte B9, 3 is B3.
const std::vector<DeviceCase> kDeviceCases = {
    {"CON", "CON", true},
    {"con", "CON", true},
    {"Aux.csv", "AUX", false},
    {"prn.txt.bak", "PRN", false},
    {"nul", "NUL", true},
    {"NUL ", "NUL", true},
    {"nul . .", "NUL", true},
    {"NUL:", "NUL", true},
    {"NUL.csv", "NUL", false},
    {"NUL:.txt", "NUL", false},
    {"COM1", "COM1", true},
    {"com9.csv", "COM9", false},
    {"LPT5", "LPT5", true},
    {"lpt1 .TXT", "LPT1", false},
    {"COM\xB9", "COM\xB9", true},
    {"lpt\xB3.csv", "LPT\xB3", false},
    {"C:\\games\\AUX.TXT", "AUX", false},
    {"dir/CON .txt", "CON", false},
    {"C:con", "CON", true},
    {"COM1:", "COM1", true},
    {"CONIN$", "CONIN$", true},
    {"conout$ .csv", "CONOUT$", false},
    {"\\\\.\\CONIN$", "CONIN$", true},
    // Names of files.
    {"GL2019.TXT", ""},
    {"", ""},
    {"-", ""},
    {"COM0", ""},
    {"COM10", ""},
    {"LPT", ""},
    {"CONSOLE.csv", ""},
    {"CONIN", ""},
    {"CONOUT$1", ""},
    {"AUX1.TXT", ""},
    {"xAUX", ""},
    {" AUX", ""},
    {"COM\xB9x", ""},
    {"AUX\\GL2019.TXT", ""},
    {"NUL\\", ""},
    {"\\\\?\\C:\\games\\AUX.csv", ""},
    {"\\\\.\\COM1", "COM1", true},
};

#ifdef _WIN32

TEST(DeviceNames, AreKnownInAnyCaseFolderAndExtension) {
  for (const DeviceCase& c : kDeviceCases) {
    const std::optional<DeviceName> device = DeviceOfName(c.name);
    if (c.device.empty()) {
      EXPECT_FALSE(device) << c.name << " is " << device->device;
      continue;
    }
    ASSERT_TRUE(device) << c.name;
    EXPECT_EQ(device->device, c.device) << c.name;
    EXPECT_EQ(device->bare, c.bare) << c.name;
  }
}

#else

TEST(DeviceNames, AreFilesNamesOnPosix) {
  for (const DeviceCase& c : kDeviceCases) EXPECT_FALSE(DeviceOfName(c.name)) << c.name;
}

#endif

TEST(FileNames, AnEmptyNameIsAnEmptyPath) {
  EXPECT_TRUE(PathOfName("").empty());
  EXPECT_EQ(NameOfPath({}), "");
}

}  // namespace
}  // namespace velmarro::platform
