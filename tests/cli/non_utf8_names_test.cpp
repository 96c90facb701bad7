// velmarro-convert keeps a name whose bytes are not UTF-8 (a folder or file
// from an old Latin-1 disk) as it is: read, derived, joined, made with -o,
// replaced and named in its messages with the very bytes it was given.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// "Müller" and "Zoë" in Latin-1: neither is valid UTF-8.
const std::string kFolder = "M\xFCller";
const std::string kStem = "Zo\xEB GL2019";

std::string Season() {
  return JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
         JoinLine(RetrosheetFields({"20190321", "0", "BAL", "NYA", "2", "2"}));
}

TEST(NonUtf8Names, AreReadDerivedJoinedMadeAndToldByTheirBytes) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path(kFolder));
  WriteFile(dir.Path(kFolder + "/" + kStem + ".TXT"), Season());
  WriteFile(dir.Path("plain.TXT"), Season());
  const std::string game_log = kFolder + "/" + kStem + ".TXT";
  ASSERT_EQ(RunShell(dir, "\"$convert\" plain.TXT expected.csv"), 0);
  const std::string expected = ReadFile(dir.Path("expected.csv"));

  struct Case {
    const char* what;
    std::string arguments;
    std::string schedule;
  };
  const Case cases[] = {
      {"derived", "'" + game_log + "'", kFolder + "/" + kStem + ".csv"},
      {"named", "'" + game_log + "' '" + kFolder + "/\xE9t\xE9.csv'", kFolder + "/\xE9t\xE9.csv"},
      {"replaced", "'" + game_log + "' '" + kFolder + "/\xE9t\xE9.csv'",
       kFolder + "/\xE9t\xE9.csv"},
      {"-o made", "-o '" + kFolder + "/\xC0 faire' '" + game_log + "'",
       kFolder + "/\xC0 faire/" + kStem + ".csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunShell(dir, "\"$convert\" " + c.arguments), 0) << ReadFile(dir.Path("stderr"));
    EXPECT_EQ(ReadFile(dir.Path(c.schedule)), expected);
    EXPECT_EQ(ReadFile(dir.Path("stderr")),
              game_log + ": 2 games read, 1 row written to " + c.schedule + ", 1 tie left out\n");
  }
  EXPECT_EQ(NamesIn(dir.Path(kFolder)),
            (std::set<std::string>{kStem + ".TXT", kStem + ".csv", "\xE9t\xE9.csv", "\xC0 faire"}));

  EXPECT_EQ(RunShell(dir, "\"$convert\" '" + kFolder + "/\xE9t\xE9.TXT'"), 1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot read " + kFolder +
                "/\xE9t\xE9.TXT: the file does not exist (error 53)\n"
                "velmarro-convert: " + kFolder + "/\xE9t\xE9.csv is left as it was\n");
}

}  // namespace
}  // namespace velmarro
