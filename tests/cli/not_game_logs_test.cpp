// What is not a game log is never converted: velmarro-convert refuses it
// before the schedule is touched, and says what the file is. Lines that
// are not games further in are converted as always, and named.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/program_in_shell.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

// A schedule already in place before a run; finding it unchanged afterwards shows a refused file
// never reached it.
const std::string kEarlier = "1,\"04/01/1999\",0,\"OLD\",\"OLD\",2,0\r\n";

// Builds one game-log line with SEA visiting OAK, where only the date and the two scores vary.
std::string GameLine(const std::string& date, const std::string& visitor_score,
                     const std::string& home_score) {
  return JoinLine(RetrosheetFields({date, "0", "SEA", "OAK", visitor_score, home_score}));
}

// Two games, the second a 5 to 5 tie: converted, they give one row and one tie left out.
const std::string kGameLog = GameLine("20190320", "9", "7") + GameLine("20190321", "5", "5");

// `text` as UTF-16, each letter with a NUL beside it, after the byte-order
// mark when there is one.
std::string Utf16(const std::string& text, bool little_endian, bool with_mark) {
  // Each char becomes two bytes, so the result is UTF-16 only for ASCII text such as kGameLog.
  std::string bytes;
  if (with_mark) bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text) {
    // For '2' this gives '2' then NUL little-endian, and NUL then '2' big-endian.
    bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return bytes;
}

TEST(NotGameLogs, AreRefusedBeforeTheScheduleIsTouchedWithWhatTheyAre) {
  // One file that must be refused: its name, its bytes and the end of the expected message.
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    std::string why;  // after "cannot read NAME: "
  };
  // The header's length is given because it holds NULs, which would end a plain C string early;
  // real game lines follow, so only the opening bytes can mark it as not a game log.
  const std::string zip = std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "GL2019.TXT" + kGameLog;
  // Two roster lines: the quote in the message stops at their 32nd byte, the 1 of 1B, and adds
  // three dots.
  const std::string roster = "abadf001,Abad,Fernando,L,L,ANA,1B\r\nadamr002,Adams,Ryan,R,R,2B\r\n";
  // The zip and gzip hints name the file and s.csv, the schedule of the first run below; the
  // UTF-16 cases need the byte order told without a mark as well.
  const Case cases[] = {
      {"zip", "gl2019.zip", zip,
       "it is a zip archive, not a game log; unpack it first: "
       "unzip -p gl2019.zip | velmarro-convert - s.csv"},
      {"gzip", "gl2019.gz", std::string("\x1F\x8B\x08\0\0\0\0\0", 8) + kGameLog,
       "it is compressed with gzip, not a game log; unpack it first: "
       "gzip -dc gl2019.gz | velmarro-convert - s.csv"},
      {"UTF-16 LE with a mark", "GL.TXT", Utf16(kGameLog, true, true),
       "it is UTF-16 text (little-endian), not a game log: save it as plain text again (CSV)"},
      {"UTF-16 LE without a mark", "GL.TXT", Utf16(kGameLog, true, false),
       "it is UTF-16 text (little-endian), not a game log: save it as plain text again (CSV)"},
      {"UTF-16 BE with a mark", "GL.TXT", Utf16(kGameLog, false, true),
       "it is UTF-16 text (big-endian), not a game log: save it as plain text again (CSV)"},
      {"UTF-16 BE without a mark", "GL.TXT", Utf16(kGameLog, false, false),
       "it is UTF-16 text (big-endian), not a game log: save it as plain text again (CSV)"},
      {"web page", "GL.TXT",
       "\r\n  <!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head></html>\r\n",
       "it is a web page, not a game log: the download may have failed"},
      {"empty", "GL.TXT", "", "it is empty"},
      {"only a byte-order mark", "GL.TXT", "\xEF\xBB\xBF", "it is empty"},
      {"NUL bytes", "GL.TXT", std::string(4096, '\0'),
       "line 1 is not a game: it begins with \"" +
           [] {
             // Thirty-two escaped NULs: of the 4096, the quote shows only the first 32 bytes, then
             // three dots.
             std::string nuls;
             for (int i = 0; i < 32; ++i) nuls += "\\x00";
             return nuls;
           }() +
           "\"..."},
      {"roster", "ANA2019.ROS", roster,
       "line 1 is not a game: it begins with \"abadf001,Abad,Fernando,L,L,ANA,1\"..."},
      {"header row first", "GL.TXT", "Date,Number,Day,Visitor\r\n" + kGameLog,
       "line 1 is not a game: it begins with \"Date,Number,Day,Visitor\\r\\n\\\"201903\"..."},
      {"a date cut short", "GL.TXT", "\"2019032\",\"0\"\r\n",
       "line 1 is not a game: it begins with \"\\\"2019032\\\",\\\"0\\\"\\r\\n\""},
      {"a date with nine digits", "GL.TXT", "201903201,0\r\n",
       "line 1 is not a game: it begins with \"201903201,0\\r\\n\""},
      {"control and non-ASCII bytes", "GL.TXT", "\x1B[31m\xC3\xA9t\xE9\\\r\n",
       "line 1 is not a game: it begins with \"\\x1b[31m\\xc3\\xa9t\\xe9\\\\\\r\\n\""},
  };
  // Each case runs twice: once over an existing schedule, and once to a name with no file behind
  // it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.Path(c.name), c.bytes);
    WriteFile(dir.Path("s.csv"), kEarlier);
    // Status 1 and a schedule still equal to kEarlier show the refusal left it untouched.
    EXPECT_EQ(RunShell(dir, "\"$convert\" '" + c.name + "' s.csv"), 1);
    EXPECT_EQ(ReadFile(dir.Path("stderr")),
              "velmarro-convert: cannot read " + c.name + ": " + c.why +
                  "\nvelmarro-convert: s.csv is left as it was\n");
    EXPECT_EQ(ReadFile(dir.Path("s.csv")), kEarlier);
    // Only the end of the message is checked here; no new.csv may appear.
    EXPECT_EQ(RunShell(dir, "\"$convert\" '" + c.name + "' new.csv"), 1);
    const std::string err = ReadFile(dir.Path("stderr"));
    EXPECT_TRUE(err.ends_with("\nvelmarro-convert: no new.csv was written\n")) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.csv")));
    // The refused file itself is never altered by either run.
    EXPECT_EQ(ReadFile(dir.Path(c.name)), c.bytes);
  }
}

// Two game logs go into one -o folder: the zip is refused in its own job, GL2020.TXT is still
// converted, and the one failure makes the run exit 1.
TEST(NotGameLogs, AreRefusedInTheirJobOfARunWithFolderAndTheOthersConverted) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("my out"));
  WriteFile(dir.Path("my out/gl 2019.csv"), kEarlier);
  // Zip opening bytes that differ from the first test's, then 18 NULs and no game at all; the file
  // is still named a zip archive.
  WriteFile(dir.Path("gl 2019.zip"), "PK\x05\x06" + std::string(18, '\0'));
  WriteFile(dir.Path("GL2020.TXT"), kGameLog);
  EXPECT_EQ(RunShell(dir, "\"$convert\" -o 'my out' 'gl 2019.zip' GL2020.TXT"), 1);
  // Names with spaces are single-quoted in the suggested command, and its schedule is the one -o
  // gives, my out/gl 2019.csv.
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot read gl 2019.zip: it is a zip archive, not a game log; "
            "unpack it first: unzip -p 'gl 2019.zip' | velmarro-convert - 'my out/gl 2019.csv'\n"
            "velmarro-convert: my out/gl 2019.csv is left as it was\n"
            "GL2020.TXT: 2 games read, 1 row written to my out/GL2020.csv, 1 tie left out\n");
  EXPECT_EQ(ReadFile(dir.Path("my out/gl 2019.csv")), kEarlier);
  EXPECT_EQ(ReadFile(dir.Path("my out/GL2020.csv")), "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n");
  EXPECT_EQ(NamesIn(dir.Path("my out")), (std::set<std::string>{"gl 2019.csv", "GL2020.csv"}));
}

// Standard input is looked at without going back: a pipe's first bytes,
// however few come at a time, are read on as far as the first field needs.
TEST(NotGameLogs, OnStandardInputAreToldFromTheBytesThatCome) {
  TempDir dir;
  WriteFile(dir.Path("s.csv"), kEarlier);
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  WriteFile(dir.Path("GL.zip"), "PK\x03\x04" + kGameLog);

  // From standard input the hint stops at unpack it first, with no command, since there is no file
  // name to put in one.
  EXPECT_EQ(RunShell(dir, "\"$convert\" - s.csv < GL.zip"), 1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot read standard input: it is a zip archive, not a game log; "
            "unpack it first\n"
            "velmarro-convert: s.csv is left as it was\n");
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), kEarlier);

  // Two spaces and the date come in three writes 0.2 s apart. tail -c +8 skips the 7 bytes already
  // sent, the quote and 201903, so the whole stream is the game log behind two spaces, and it
  // converts.
  EXPECT_EQ(RunShell(dir, "{ printf '  \"2019'; sleep 0.2; printf '03'; sleep 0.2; tail -c +8 "
                          "GL.TXT; } | \"$convert\" - s.csv"),
            0);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n");

  WriteFile(dir.Path("s.csv"), kEarlier);
  // The first field, 201903-20, is not a date, though the first write alone could begin one. The
  // quote holds both writes, so the program read past the first before it judged.
  EXPECT_EQ(RunShell(dir, "{ printf '2019'; sleep 0.2; printf '03-20,0'; } | \"$convert\" - s.csv"),
            1);
  EXPECT_EQ(ReadFile(dir.Path("stderr")),
            "velmarro-convert: cannot read standard input: line 1 is not a game: it begins with "
            "\"201903-20,0\"\n"
            "velmarro-convert: s.csv is left as it was\n");
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), kEarlier);
}

// The first line is a game; later ones are not. The schedule is written as
// it always was, each such line named, and the run succeeds.
TEST(NotGameLogs, LinesFurtherInThatAreNotGamesAreConvertedAndNamed) {
  const std::string game = GameLine("20190320", "9", "7");
  const std::string tie = GameLine("20190321", "5", "5");
  struct Case {
    const char* what;
    std::string log;
    // For a field that is not a date, the row takes characters 0-3, 4-5 and 6-7 as year, month and
    // day, so 3/20/2019 gives /2/01/3/20 and Date gives //Date.
    std::string schedule;
    std::string err;
  };
  // Lines after the first that are not games are reported and counted apart from games: a blank
  // one gets no row, while a date not in yyyymmdd form still gets a row, so a header row gives 2
  // games but 3 rows.
  const Case cases[] = {
      {"one game", game, "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n",
       "GL.TXT: 1 game read, 1 row written to s.csv, 0 ties left out\n"},
      {"an as-scheduled file, dates unquoted",
       "20190328,0,Thu,SLN,NL,1,WAS,NL,1,d,,\r\n20190329,0,Fri,SLN,NL,2,WAS,NL,2,n,,\r\n",
       "1,\"03/28/2019\",0,\"SLN\",\"WAS\",2,0\r\n2,\"03/29/2019\",0,\"SLN\",\"WAS\",2,0\r\n",
       "GL.TXT: 2 games read, 2 rows written to s.csv, 0 ties left out\n"},
      {"a blank line", game + "\r\n" + tie,
       "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n",
       "GL.TXT: line 2 is not a game: its first field is empty; no row was written for it\n"
       "GL.TXT: 2 games read, 1 row written to s.csv, 1 tie left out, "
       "1 line that is not a game\n"},
      {"a reformatted date", game + GameLine("3/20/2019", "4", "2") + game,
       "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
       "2,\"/2/01/3/20\",0,\"SEA\",\"OAK\",2,0\r\n"
       "3,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n",
       "GL.TXT: line 2 is not a game: its first field is \"3/20/2019\", not a date (yyyymmdd); "
       "a row was written for it\n"
       "GL.TXT: 2 games read, 3 rows written to s.csv, 0 ties left out, "
       "1 line that is not a game\n"},
      {"a header row", game + "Date,Number,Day,Visitor,VL,VG,Home,HL,HG,VS,HS\r\n" + game,
       "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n"
       "2,\"//Date\",0,\"Visitor\",\"Home\",2,0\r\n"
       "3,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n",
       "GL.TXT: line 2 is not a game: its first field is \"Date\", not a date (yyyymmdd); "
       "a row was written for it\n"
       "GL.TXT: 2 games read, 3 rows written to s.csv, 0 ties left out, "
       "1 line that is not a game\n"},
      {"fifteen blank lines", game + std::string(14, '\n') + "\r\n",
       "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n",
       [] {
         std::string err;
         // game plus 14 newlines and one CRLF makes fifteen blank lines, 2 through 16; only 2 to 6
         // are named, and the other ten are summed in one line.
         for (int line = 2; line <= 6; ++line) {
           err += "GL.TXT: line " + std::to_string(line) +
                  " is not a game: its first field is empty; no row was written for it\n";
         }
         return err +
                "GL.TXT: and 10 more lines that are not games\n"
                "GL.TXT: 1 game read, 1 row written to s.csv, 0 ties left out, "
                "15 lines that are not games\n";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.Path("GL.TXT"), c.log);
    WriteFile(dir.Path("s.csv"), kEarlier);
    // Each run exits 0 whatever lines are not games, and the new schedule replaces kEarlier.
    EXPECT_EQ(RunShell(dir, "\"$convert\" GL.TXT s.csv"), 0);
    EXPECT_EQ(ReadFile(dir.Path("s.csv")), c.schedule);
    EXPECT_EQ(ReadFile(dir.Path("stderr")), c.err);
  }
}

}  // namespace
}  // namespace velmarro
