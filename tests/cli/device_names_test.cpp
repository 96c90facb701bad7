// Names that Windows takes for devices (CON, AUX, NUL, COM1, ...): on
// Windows refused as schedules, game logs and -o folders before any job
// runs, the null device alone taking a schedule to discard it; on POSIX
// names like any other.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// Only the status and the error text: these tests check what is refused and why.
struct CommandResult {
  int status;
  std::string err;
};

// Standard output is captured and dropped.
CommandResult RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunConvertCommand(args, out, err);
  return {status, err.str()};
}

// One 9-7 game and the single row it gives.
const std::string kGameLog = JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"}));
const std::string kSchedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";

// A name, and the device Windows takes it for. Under wine test programs run
// with Windows-1252, where B9 is the superscript 1.
struct DeviceCase {
  std::string name;
  std::string device;
};
// Case, an extension, and a trailing space or dot do not stop a name from being taken for a
// device, as "Con .txt" and "prn." show.
const std::vector<DeviceCase> kSchedules = {
    {"AUX.csv", "AUX"}, {"com1", "COM1"},   {"Con .txt", "CON"},          {"lpt9.csv", "LPT9"},
    {"prn.", "PRN"},    {"NUL.csv", "NUL"}, {"COM\xB9.csv", "COM\xB9"}, {"CONOUT$.csv", "CONOUT$"}};
const std::vector<DeviceCase> kGameLogs = {{"COM1", "COM1"},   {"AUX", "AUX"},
                                           {"CON", "CON"},     {"NUL", "NUL"},
                                           {"AUX.TXT", "AUX"}, {"lpt1.txt", "LPT1"},
                                           {"CONIN$", "CONIN$"}};
// A device name counts anywhere in the path: the last part, as in made/aux, or a folder above it,
// even with an extension, as in aux.d/made.
const std::vector<DeviceCase> kFolders = {
    {"CON", "CON"}, {"NUL", "NUL"}, {"made/aux", "AUX"}, {"aux.d/made", "AUX"}};

// A name's bytes as they are (TempDir::Path would read them as Latin-1).
std::string InFolder(const TempDir& dir, const std::string& name) { return dir.Path("") + name; }

#ifdef _WIN32

// The reason each refusal ends with, naming the device in capitals.
std::string DeviceWords(const DeviceCase& c) {
  return ": " + c.device + " is a device name on Windows\n";
}

TEST(DeviceNamesOnWindows, AScheduleNamedForADeviceIsRefusedAndNothingWritten) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  for (const DeviceCase& c : kSchedules) {
    const std::string schedule = InFolder(dir, c.name);
    const CommandResult result = RunCommand({dir.Path("GL.TXT"), schedule});
    EXPECT_EQ(result.status, kExitSomeFailed) << c.name;
    // The refusal is the whole error output: no other message comes before it.
    EXPECT_EQ(result.err, "velmarro-convert: will not write " + schedule + DeviceWords(c));
  }
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"GL.TXT"});
}

TEST(DeviceNamesOnWindows, TheNullDeviceTakesAScheduleAndKeepsNothing) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  // Each spelling of the null device, bare, lower case, with a trailing " ." or under the folder,
  // is accepted, and the summary still counts the row as written.
  for (const std::string& name : std::vector<std::string>{"NUL", "nul", "nul .", dir.Path("NUL")}) {
    const CommandResult result = RunCommand({dir.Path("GL.TXT"), name});
    EXPECT_EQ(result.status, kExitConverted) << name << ": " << result.err;
    EXPECT_NE(result.err.find("1 row written to " + name + ","), std::string::npos) << result.err;
  }
  // Nothing lands in the folder, not even under dir.Path("NUL").
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"GL.TXT"});
}

TEST(DeviceNamesOnWindows, AGameLogNamedForADeviceIsRefusedWithoutReadingIt) {
  TempDir dir;
  for (const DeviceCase& c : kGameLogs) {
    // Each name is tried three ways: alone, with a schedule named, and under an -o folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{c.name}, {c.name, dir.Path("s.csv")},
          {"-o", dir.Path("out"), dir.Path(c.name)}}) {
      const CommandResult result = RunCommand(args);
      EXPECT_EQ(result.status, kExitSomeFailed) << c.name;
      // With -o the game log is the third argument; otherwise it is the first.
      const std::string& game_log = args.size() == 3 ? args[2] : args[0];
      EXPECT_EQ(result.err, "velmarro-convert: will not read " + game_log + DeviceWords(c));
    }
  }
  // The -o folder is made; no schedule is.
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"out"});
  // The -o folder is made although its only job is refused.
  EXPECT_TRUE(NamesIn(dir.Path("out")).empty());
}

TEST(DeviceNamesOnWindows, AnOutputFolderNamedForADeviceIsRefusedBeforeAnyIsMade) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  for (const DeviceCase& c : kFolders) {
    const CommandResult result = RunCommand({"-o", dir.Path(c.name), dir.Path("GL.TXT")});
    EXPECT_EQ(result.status, kExitSomeFailed) << c.name;
    EXPECT_EQ(result.err,
              "velmarro-convert: will not make the folder " + dir.Path(c.name) + DeviceWords(c));
  }
  // No folder is made for any refused -o path, not even made or aux.d.
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"GL.TXT"});
}

#else

// On POSIX the same names are plain files and folders, and each converts like any other.
TEST(DeviceNamesOnPosix, AreNamesOfFilesAndFolders) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  for (const DeviceCase& c : kSchedules) {
    const std::string schedule = InFolder(dir, c.name);
    const CommandResult result = RunCommand({dir.Path("GL.TXT"), schedule});
    EXPECT_EQ(result.status, kExitConverted) << c.name << ": " << result.err;
    EXPECT_EQ(ReadFile(schedule), kSchedule) << c.name;
  }
  for (const DeviceCase& c : kGameLogs) {
    WriteFile(dir.Path(c.name), kGameLog);
    const CommandResult result = RunCommand({dir.Path(c.name), dir.Path(c.name + ".out")});
    EXPECT_EQ(result.status, kExitConverted) << c.name << ": " << result.err;
    EXPECT_EQ(ReadFile(dir.Path(c.name + ".out")), kSchedule) << c.name;
  }
  // A second folder, because the loop above left files named CON and NUL in dir, which the folder
  // cases name as folders.
  TempDir folders;
  for (const DeviceCase& c : kFolders) {
    const CommandResult result = RunCommand({"-o", folders.Path(c.name), dir.Path("GL.TXT")});
    EXPECT_EQ(result.status, kExitConverted) << c.name << ": " << result.err;
    EXPECT_EQ(ReadFile(folders.Path(c.name + "/GL.csv")), kSchedule) << c.name;
  }
}

#endif

}  // namespace
}  // namespace velmarro
