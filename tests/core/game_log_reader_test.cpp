/*
 * Checks the game log reader field by field and record by record against written bytes. Most tests
 * write the bytes to a temporary GL.TXT, open a reader that reports into an ErrorState, read until
 * AtEnd, then compare the fields and the codes the ErrorState holds. Parameterized cases fix the
 * field grammar, including a byte-order mark split across tiny blocks. Separate tests cover the
 * codes for a closed reader, for a failed open and for a second open, as well as locking, long
 * paths and cutting records at 160 fields. On POSIX the last tests read standard input from a file
 * already partly read and from a packet socket.
 */
#include "core/game_log_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/stand_in_stream.h"
#endif

namespace velmarro {
namespace {

using namespace std::string_literals;
using namespace velmarro::test_support;

// Reads field after field until the reader reports the end of the input.
std::vector<std::string> ReadAllFields(const std::string& bytes, ErrorState* errors_out = nullptr,
                                       std::uint32_t block_size = kReadBlockSize) {
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  WriteFile(path, bytes);
  ErrorState errors;
  GameLogReader reader(errors, block_size);
  EXPECT_EQ(reader.Open(path), 0);
  // The cap of 10000 fields keeps the loop finite if AtEnd never turns true, so such a reader
  // fails on the field comparison instead of hanging the test.
  std::vector<std::string> fields;
  while (!reader.AtEnd() && fields.size() < 10000) fields.push_back(reader.ReadField());
  reader.Close();
  // Copied out only after Close, so the caller also sees any code that Close sets.
  if (errors_out) *errors_out = errors;
  return fields;
}

// One expected outcome of the field grammar; cases that set block_size to 1 or 2 make the reader
// see a byte-order mark across several reads.
struct GrammarCase {
  const char* name;
  std::string input;
  std::vector<std::string> fields;
  std::uint32_t block_size = kReadBlockSize;
};

class FieldGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(FieldGrammar, ReadsTheFieldsOfTheInput) {
  // The whole list is compared, so an extra empty field at the end of the input fails the case as
  // surely as a wrong one.
  EXPECT_EQ(ReadAllFields(GetParam().input, nullptr, GetParam().block_size), GetParam().fields);
}

const std::string kLongField(1000, 'z');
// 127 bytes put the CR at offset 127 and the LF at 128, so with 128-byte blocks the CR LF pair
// straddles a block edge, which is the edge the case's name asks for.
const std::string kBlockCrossing = std::string(127, 'a');

// Worked pairs: "a,,b," gives three fields because the comma before the end of input opens no
// further field, while "a,\r\n" gives two because the line end closes an empty one. A mark in
// "abc\x1A,def" leaves only "abc", and a byte-order mark counts only as the very first bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldGrammar,
    ::testing::Values(
        GrammarCase{"QuotedAndBare", "\"abc\",def,\"g h\"\r\n", {"abc", "def", "g h"}},
        GrammarCase{"EmptyFieldsBetweenCommas", "a,,b,", {"a", "", "b"}},
        GrammarCase{"TrailingCommaBeforeLineEndGivesOneMoreField", "a,\r\n", {"a", ""}},
        GrammarCase{"LeadingBlanksSkippedTrailingKept", "  abc  ,", {"abc  "}},
        GrammarCase{"BlankBeforeQuoteStillQuoted", " \"x\",", {"x"}},
        GrammarCase{"TabBeforeQuoteKeepsTheQuotes", "\t\"x\",", {"\"x\""}},
        GrammarCase{"TabsBeforeQuoteKeepTheQuotes", "\t\t\"x\",", {"\"x\""}},
        GrammarCase{"LineFeedBeforeQuoteIsABlankLine", "\n\"x\",", {"", "x"}},
        GrammarCase{"CommaInsideQuotes", "\"a,b\"", {"a,b"}},
        GrammarCase{"LineEndInsideQuotes", "\"a\r\nb\"", {"a\r\nb"}},
        GrammarCase{"EndOfDataMarkInsideQuotes", "\"a\x1A" "b\"", {"a\x1A" "b"}},
        GrammarCase{"DoubledQuoteSplitsTwoFields", "\"a\"\"b\"", {"a", "b"}},
        GrammarCase{"TextAfterClosingQuoteStartsNextField", "\"abc\"xyz,", {"abc", "xyz"}},
        GrammarCase{"BlanksAfterClosingQuoteThenComma", "\"abc\"  ,", {"abc"}},
        GrammarCase{"TabsAfterClosingQuoteThenComma", "\"abc\"\t \t,d", {"abc", "d"}},
        GrammarCase{"TabsAfterClosingQuoteThenLineEnd", "\"abc\"\t\r\nd", {"abc", "d"}},
        GrammarCase{"QuotedFieldsWithoutComma", "\"a\" \"b\",", {"a", "b"}},
        GrammarCase{"TabDroppedFromBareField", "a\tb,", {"ab"}},
        GrammarCase{"LineFeedEndsBareField", "a\nb,", {"a", "b"}},
        GrammarCase{"LoneLineFeedIsAnEmptyField", "\n", {""}},
        GrammarCase{"LineFeedEndsQuotedFieldWhateverFollows", "\"x\"\n \"y\"", {"x", "y"}},
        GrammarCase{"LineFeedInsideQuotesIsText", "\"a\nb\",c", {"a\nb", "c"}},
        GrammarCase{"LineFeedAfterTabEndsBareField", "a\t\nb", {"a", "b"}},
        GrammarCase{"BareCarriageReturnEndsField", "abc\rdef,", {"abc", "def"}},
        GrammarCase{"EmptyLine", "\r\n", {""}},
        GrammarCase{"QuoteInsideBareFieldIsOrdinary", "ab\"c\",d", {"ab\"c\"", "d"}},
        GrammarCase{"BareLastFieldEndsAtBareLineFeed", "x\n\"y\",z", {"x", "y", "z"}},
        GrammarCase{"QuotedLastFieldEndsAtBareLineFeed", "\"x\"\n\"y\",z", {"x", "y", "z"}},
        GrammarCase{"NulBytesAreText", "a\0b,\"c\0\"\r\n"s, {"a\0b"s, "c\0"s}},
        GrammarCase{"ByteOrderMarkBeforeQuotedField", "\xEF\xBB\xBF\"x\",y", {"x", "y"}},
        GrammarCase{"ByteOrderMarkBeforeBareField", "\xEF\xBB\xBF" "ab,c\r\n", {"ab", "c"}},
        GrammarCase{"ByteOrderMarkAloneIsAnEmptyFile", "\xEF\xBB\xBF", {}},
        GrammarCase{"PartOfAByteOrderMarkIsText", "\xEF\xBB,\xEF\xBB\xBF",
                    {"\xEF\xBB", "\xEF\xBB\xBF"}},
        GrammarCase{"ByteOrderMarkInSecondLineIsText", "a\r\n\xEF\xBB\xBF\"b\"",
                    {"a", "\xEF\xBB\xBF\"b\""}},
        GrammarCase{"SecondByteOrderMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBF" "ab",
                    {"\xEF\xBB\xBF" "ab"}},
        GrammarCase{"ByteOrderMarkAfterBlankIsText", " \xEF\xBB\xBF,", {"\xEF\xBB\xBF"}},
        GrammarCase{"ByteOrderMarkReadInOneByteBlocks", "\xEF\xBB\xBF\"x\",y", {"x", "y"}, 1},
        GrammarCase{"ByteOrderMarkReadInTwoByteBlocks", "\xEF\xBB\xBF" "ab,c", {"ab", "c"}, 2},
        GrammarCase{"PartOfAByteOrderMarkReadInOneByteBlocksIsText", "\xEF\xBB,x",
                    {"\xEF\xBB", "x"}, 1},
        GrammarCase{"LongFieldReturnedWhole", "\"" + kLongField + "\"," + kLongField,
                    {kLongField, kLongField}},
        GrammarCase{"CarriageReturnAndLineFeedInTwoBlocks",
                    kBlockCrossing + "\r\nnext,", {kBlockCrossing, "next"}},
        GrammarCase{"EndOfDataMarkEndsTheInput", "abc\x1A,def\r\nmore,", {"abc"}},
        GrammarCase{"BlanksBeforeEndOfDataMark", "  \x1A", {""}},
        GrammarCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The field before the mark reads with code 0 and AtEnd already holds; a read past that point
// returns an empty field and sets 62, and a further read still returns empty.
TEST(GameLogReader, EndOfDataMarkStopsEveryLaterReadWith62) {
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  WriteFile(path, "abc\x1A" "def,ghi\r\n");
  ErrorState errors;
  GameLogReader reader(errors);
  ASSERT_EQ(reader.Open(path), 0);
  EXPECT_EQ(reader.ReadField(), "abc");
  EXPECT_EQ(errors.LastCode(), 0);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadField(), "");
  EXPECT_EQ(errors.LastCode(), 62);
  EXPECT_EQ(reader.ReadField(), "");
  EXPECT_TRUE(reader.AtEnd());
}

// With CR LF or with no line end at all, reading the line's last field must leave AtEnd true, so a
// caller looping on AtEnd gets no spurious empty field.
TEST(GameLogReader, LastFieldConsumesTheLineEnd) {
  for (const std::string ending : {"\r\n", ""}) {
    TempDir dir;
    const std::string path = dir.Path("GL.TXT");
    WriteFile(path, "a,\"b\"" + ending);
    ErrorState errors;
    GameLogReader reader(errors);
    ASSERT_EQ(reader.Open(path), 0);
    EXPECT_EQ(reader.ReadField(), "a");
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadField(), "b");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(errors.LastCode(), 0);
  }
}

// A reader that was never opened answers every call with a neutral value: ReadField sets 52, AtEnd
// sets 53, and Close leaves 53 as the last code.
TEST(GameLogReader, ClosedReaderGivesNeutralResultsWith52And53) {
  ErrorState errors;
  GameLogReader reader(errors);
  EXPECT_EQ(reader.ReadField(), "");
  EXPECT_EQ(errors.LastCode(), 52);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(errors.LastCode(), 53);
  reader.Close();
  EXPECT_EQ(errors.LastCode(), 53);
}

// Each bad path must return its code, record the same code as the game log failure and leave the
// reader closed, after which it behaves exactly like a reader that was never opened.
TEST(GameLogReader, OpenFailuresGive64Or53Or76Or70) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "a\r\n");
  struct Case {
    std::string path;
    int code;
  };
  // The "\0.bak"s literal keeps its NUL, so the path handed to Open holds bytes after an embedded
  // NUL; wildcards and that NUL give 64, a missing file 53, a missing folder or a path through a
  // file 76, and the folder itself 70.
  const std::vector<Case> cases = {
      {"", 64},
      {dir.Path("GL*.TXT"), 64},
      {dir.Path("GL?.TXT"), 64},
      {dir.Path("GL.TXT") + "\0.bak"s, 64},
      {dir.Path("missing.txt"), 53},
      {dir.Path("missing-folder/GL.TXT"), 76},
      {dir.Path("GL.TXT/GL.TXT"), 76},
      {dir.Path(""), 70},  // the folder itself
  };
  for (const Case& c : cases) {
    ErrorState errors;
    GameLogReader reader(errors);
    EXPECT_EQ(reader.Open(c.path), c.code) << c.path;
    EXPECT_EQ(errors.FailureOf(RunFile::kGameLog), c.code) << c.path;
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(errors.LastCode(), 53) << c.path;
    EXPECT_EQ(reader.ReadField(), "");
    EXPECT_EQ(errors.LastCode(), 52) << c.path;
  }
}

// After the failed second Open, reading resumes at "b", so the call moved nothing; 55 is returned
// without being recorded as a game log failure.
TEST(GameLogReader, SecondOpenGives55AndChangesNothing) {
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  WriteFile(path, "a,b,c\r\n");
  ErrorState errors;
  GameLogReader reader(errors);
  ASSERT_EQ(reader.Open(path), 0);
  EXPECT_EQ(reader.ReadField(), "a");
  EXPECT_EQ(reader.Open(path), 55);
  EXPECT_EQ(reader.ReadField(), "b");
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
}

// Both readers share one ErrorState; while the first holds the file, the second's Open gives 70,
// and after the first closes the same call succeeds.
TEST(GameLogReader, ALockedGameLogCannotBeOpenedAgain) {
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  WriteFile(path, "a\r\n");
  ErrorState errors;
  GameLogReader first(errors);
  GameLogReader second(errors);
  ASSERT_EQ(first.Open(path), 0);
  EXPECT_EQ(second.Open(path), 70);
  first.Close();
  EXPECT_EQ(second.Open(path), 0);
}

#if !defined(_WIN32)
TEST(GameLogReader, LongPathIsOpenedWhole) {
  TempDir dir;
  // Longer than 255 bytes: cutting it would name another file.
  std::string path = dir.Path(std::string(120, 'd'));
  // The folder name alone is 120 bytes and the file name 150 more, so the full path is longer than
  // 255 bytes.
  std::filesystem::create_directories(path);
  path += "/" + std::string(150, 'f');
  WriteFile(path, "whole\r\n");
  // The first 255 bytes of the path name a different file holding "cut", so reading "whole" proves
  // Open used the full path.
  WriteFile(path.substr(0, 255), "cut\r\n");
  ErrorState errors;
  GameLogReader reader(errors);
  ASSERT_EQ(reader.Open(path), 0);
  EXPECT_EQ(reader.ReadField(), "whole");
}
#endif

// Records: one line each, at most 160 fields.

std::vector<GameLogRecord> ReadAllRecords(const std::string& bytes, ErrorState& errors) {
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  WriteFile(path, bytes);
  GameLogReader reader(errors);
  EXPECT_EQ(reader.Open(path), 0);
  // Unlike ReadAllFields there is no cap; each ReadRecord takes a whole line, so the loop ends
  // when AtEnd turns true.
  std::vector<GameLogRecord> records;
  while (!reader.AtEnd()) records.push_back(reader.ReadRecord());
  return records;
}

std::vector<std::string> NumberedFields(int line, int count, bool quoted) {
  std::vector<std::string> fields;
  for (int i = 1; i <= count; ++i) {
    std::string text = std::to_string(line) + "." + std::to_string(i);
    fields.push_back(quoted ? "\"" + text + "\"" : text);
  }
  return fields;
}

void ExpectRecordOfLine(const GameLogRecord& record, int line, int fields_on_line) {
  for (int i = 1; i <= 160; ++i) {
    const std::string expected =
        i <= fields_on_line ? std::to_string(line) + "." + std::to_string(i) : "";
    ASSERT_EQ(record[i - 1], expected) << "line " << line << " field " << i;
  }
}

// The line end, the field count and the quoting vary independently, and opening adds bytes such as
// a byte-order mark before the first line only.
struct LineShape {
  const char* name;
  int fields;
  const char* line_end;
  bool quoted;
  const char* opening = "";  // bytes before the first line
};

class RecordPerLine : public ::testing::TestWithParam<LineShape> {};

TEST_P(RecordPerLine, EachRecordHoldsItsOwnLine) {
  const LineShape& shape = GetParam();
  std::string bytes = shape.opening;
  for (int line = 1; line <= 4; ++line) {
    bytes += JoinLine(NumberedFields(line, shape.fields, shape.quoted), shape.line_end);
  }
  ErrorState errors;
  std::vector<GameLogRecord> records = ReadAllRecords(bytes, errors);
  ASSERT_EQ(records.size(), 4u);
  for (int line = 1; line <= 4; ++line) {
    // Fields past the 160th are dropped, so a line of 161 or 200 fields must match a 160-field
    // record and nothing from it may leak into the next record.
    ExpectRecordOfLine(records[line - 1], line, std::min(shape.fields, 160));
  }
  EXPECT_EQ(errors.LastCode(), 0);
}

// The shapes put the line end at exactly 160 fields and just past it, with CR LF, LF or a bare CR,
// and with or without a byte-order mark.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordPerLine,
    ::testing::Values(LineShape{"Exactly160CrLf", 160, "\r\n", true},
                      LineShape{"Exactly160CrLfBare", 160, "\r\n", false},
                      LineShape{"Current161CrLfQuoted", 161, "\r\n", true},
                      LineShape{"Current161CrLfBare", 161, "\r\n", false},
                      LineShape{"Current161LfQuoted", 161, "\n", true},
                      LineShape{"Current161LfBare", 161, "\n", false},
                      LineShape{"Long200CrLf", 200, "\r\n", false},
                      LineShape{"Long200Lf", 200, "\n", true},
                      LineShape{"Short12CrLf", 12, "\r\n", false},
                      LineShape{"Short12LfQuoted", 12, "\n", true},
                      LineShape{"BareCarriageReturn", 161, "\r", true},
                      LineShape{"Exactly160LfBare", 160, "\n", false},
                      LineShape{"Short159LfBare", 159, "\n", false},
                      LineShape{"Short12LfBare", 12, "\n", false},
                      LineShape{"ByteOrderMarkCurrent161CrLfQuoted", 161, "\r\n", true,
                                "\xEF\xBB\xBF"},
                      LineShape{"ByteOrderMarkShort12LfBare", 12, "\n", false, "\xEF\xBB\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 161st field holds a quoted CR LF; skipping the dropped rest by the field rules keeps that CR
// LF as text, so two records come back, not three.
TEST(GameLogRecords, DroppedRestMayHoldQuotedLineEnds) {
  std::vector<std::string> first = NumberedFields(1, 160, true);
  first.push_back("\"extra\r\nstill extra\"");
  first.push_back("more");
  ErrorState errors;
  std::vector<GameLogRecord> records =
      ReadAllRecords(JoinLine(first) + JoinLine(NumberedFields(2, 161, true)), errors);
  ASSERT_EQ(records.size(), 2u);
  ExpectRecordOfLine(records[0], 1, 160);
  ExpectRecordOfLine(records[1], 2, 160);
}

// The extra CR LF after the first line is a blank line and reads as a second record with every
// field empty.
TEST(GameLogRecords, BlankLineAtTheEndIsOneEmptyRecord) {
  ErrorState errors;
  std::vector<GameLogRecord> records =
      ReadAllRecords(JoinLine(NumberedFields(1, 161, true)) + "\r\n", errors);
  ASSERT_EQ(records.size(), 2u);
  ExpectRecordOfLine(records[1], 2, 0);
  EXPECT_EQ(errors.LastCode(), 0);
}

// With no line end the last field stops at the end of the input; the remaining slots stay empty
// and 62 is recorded as the last code, but not as a game log failure.
TEST(GameLogRecords, RecordCutShortByTheEndIsCompletedWithEmptyFields) {
  std::vector<std::string> fields = NumberedFields(1, 20, false);
  std::string bytes = JoinLine(fields, "");
  ErrorState errors;
  std::vector<GameLogRecord> records = ReadAllRecords(bytes, errors);
  ASSERT_EQ(records.size(), 1u);
  ExpectRecordOfLine(records[0], 1, 20);
  EXPECT_EQ(errors.LastCode(), 62);
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
}

// The mark inside the dropped 161st field ends the input there, so the second line is never read
// and only one record comes back.
TEST(GameLogRecords, EndOfDataMarkInDroppedRestEndsTheInput) {
  std::vector<std::string> fields = NumberedFields(1, 160, true);
  fields.push_back("ab\x1A" "cd");
  std::string bytes = JoinLine(fields) + JoinLine(NumberedFields(2, 161, true));
  ErrorState errors;
  std::vector<GameLogRecord> records = ReadAllRecords(bytes, errors);
  ASSERT_EQ(records.size(), 1u);
  ExpectRecordOfLine(records[0], 1, 160);
}

#ifndef _WIN32
// Standard input: "-" reads the process's descriptor 0.

std::vector<std::string> ReadAllFieldsOfStandardInput(std::uint32_t block_size,
                                                      ErrorState& errors) {
  // platform::kStandardStreamName makes Open read descriptor 0, which StandInStream has pointed at
  // the test's file or socket.
  GameLogReader reader(errors, block_size);
  EXPECT_EQ(reader.Open(platform::kStandardStreamName), 0);
  // Capped at 100 fields so a reader that never reports its end cannot hang the test.
  std::vector<std::string> fields;
  while (!reader.AtEnd() && fields.size() < 100) fields.push_back(reader.ReadField());
  reader.Close();
  return fields;
}

// As a filter: `{ read -r first; velmarro-convert - out.csv; } < GL.TXT`
// converts from the second line, and a second run on the same input finds
// nothing left.
TEST(GameLogReaderStandardInput, DiskFileIsReadOnFromItsPositionAndLeftAfterWhatWasRead) {
  struct Case {
    const char* name;
    std::string first_line;  // read by whoever had the file before
    std::string rest;
    std::vector<std::string> fields;
    // For EndOfDataMark, rest is 11 bytes and 6 remain: the 5 bytes of "a,b\r\n" are used and the
    // mark itself is left unread.
    std::size_t left_in_rest;  // bytes of `rest` not consumed
  };
  const std::vector<Case> cases = {
      {"Lines", "skip,me\r\n", "a,\"b\"\r\nc\r\n", {"a", "b", "c"}, 0},
      {"EndOfDataMark", "skip\n", "a,b\r\n\x1A" "c,d\r\n", {"a", "b"}, 6},
      {"ByteOrderMarkWhereReadingStarts", "skip\n", "\xEF\xBB\xBF" "a,b", {"a", "b"}, 0},
      {"ByteOrderMarkOfTheFileAlreadyRead", "\xEF\xBB\xBF" "skip\n", "a\n", {"a"}, 0},
  };
  // Block sizes 1 and 2 make the byte-order mark arrive over several reads; 128 takes it in one.
  for (std::uint32_t block_size : {1u, 2u, 128u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block_size));
      TempDir dir;
      WriteFile(dir.Path("GL.TXT"), c.first_line + c.rest);
      const int fd = ::open(dir.Path("GL.TXT").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      // Reading the first line through the raw descriptor moves its offset, so the reader starts
      // mid-file just as a filter behind an earlier reader would.
      std::string first_line(c.first_line.size(), '\0');
      ASSERT_EQ(::read(fd, first_line.data(), first_line.size()),
                static_cast<ssize_t>(first_line.size()));
      StandInStream stand_in(STDIN_FILENO, fd);
      ::close(fd);

      ErrorState errors;
      EXPECT_EQ(ReadAllFieldsOfStandardInput(block_size, errors), c.fields);
      // Although the reader reads whole blocks, the descriptor's offset must end just past the
      // bytes it used; for EndOfDataMark that is the first line plus 11 minus 6 bytes, at the
      // mark.
      EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR),
                static_cast<off_t>(c.first_line.size() + c.rest.size() - c.left_in_rest));
      // A second reader on the same standard input must find nothing left; when the mark was left
      // unread it sees that mark first and reports its end.
      GameLogReader second(errors, block_size);
      ASSERT_EQ(second.Open(platform::kStandardStreamName), 0);
      EXPECT_TRUE(second.AtEnd());
      second.Close();
      EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
    }
  }
}

// A pipe hands over what its writer sent, maybe fewer bytes than the
// byte-order mark: a socket of packets gives exactly one packet per read.
TEST(GameLogReaderStandardInput, ByteOrderMarkSentInPiecesThroughAPipe) {
  struct Case {
    const char* name;
    std::vector<std::string> packets;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"WholeMarkInThreePieces", {"\xEF", "\xBB", "\xBF" "a,b\n"}, {"a", "b"}},
      {"WholeMarkThenTheFields", {"\xEF\xBB\xBF", "a,b\n"}, {"a", "b"}},
      {"PartOfAMarkThenText", {"\xEF", "\xBB" "x,y"}, {"\xEF\xBBx", "y"}},
      {"PartOfAMarkThenTheEnd", {"\xEF", "\xBB"}, {"\xEF\xBB"}},
      {"MarkAloneIsEmptyInput", {"\xEF\xBB", "\xBF"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    // A sequenced-packet socket keeps each write as one packet and each read returns at most one,
    // so "\xEF" and "\xBB" reach the reader as separate short reads.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    for (const std::string& packet : c.packets) {
      ASSERT_EQ(::write(ends[1], packet.data(), packet.size()),
                static_cast<ssize_t>(packet.size()));
    }
    ::close(ends[1]);
    StandInStream stand_in(STDIN_FILENO, ends[0]);
    ::close(ends[0]);

    ErrorState errors;
    // A mark cut short and then followed by text, as in PartOfAMarkThenText, must come back as
    // text ("\xEF\xBBx"), and a mark whose pieces arrive apart must still be skipped.
    EXPECT_EQ(ReadAllFieldsOfStandardInput(kReadBlockSize, errors), c.fields);
    // A pipe has no position to leave behind; that is no failure.
    EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
  }
}
#endif

}  // namespace
}  // namespace velmarro
