// Names taken apart and put together: a name's text comes back as it went
// in, and on Windows a character the ANSI code page cannot hold never turns
// into another name's letter. The test programs carry no manifest, so under
// wine they run with Windows-1252, as a western Windows before 1903 does.

#include "core/platform/file_names.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(FileNames, AnEmptyNameIsAnEmptyPath) {
  EXPECT_TRUE(PathOfName("").empty());
  EXPECT_EQ(NameOfPath({}), "");
}

}  // namespace
}  // namespace velmarro::platform
