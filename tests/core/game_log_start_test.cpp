#include "core/game_log_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace velmarro {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The first field by the reader's rules, against bytes that are all the
// input and against the same bytes with more to come.
TEST(GameLogStart, TheFirstFieldIsAGameDateByTheFieldRules) {
  struct Case {
    std::string bytes;
    std::optional<bool> whole;       // all the input
    std::optional<bool> more_to_come;
  };
  const Case cases[] = {
      {"\"20190320\",\"0\"", true, true},
      {"20190320,0", true, true},
      {"20190320\r\n", true, true},
      {"20190320\n", true, true},
      {"20190320\x1A", true, true},
      {"   \"20190320\"x", true, true},      // blanks skipped; any byte after the quote
      {"2019\t0320,", true, true},          // a TAB is dropped from an unquoted field
      {"\t\"20190320\",", true, true},      // a date that kept its quotes
      {"20190320", true, std::nullopt},     // the field may go on
      {"\"20190320", true, std::nullopt},
      {"\"2019", false, std::nullopt},
      {"   ", false, std::nullopt},
      {"", false, std::nullopt},
      {"2019032,", false, false},
      {"201903201,", false, false},
      {"\"2019032a\",", false, false},
      {"2019-03-20,", false, false},
      {"20190320 ,", false, false},         // blanks at a field's end are text
      {"\"2019\r\n0320\",", false, false},  // a line end inside quotes is text
      {",20190320", false, false},
      {std::string("\xFF\xFE" "2\0" "0\0", 6), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BeginsWithGame(Bytes(c.bytes), true), c.whole) << c.bytes;
    EXPECT_EQ(BeginsWithGame(Bytes(c.bytes), false), c.more_to_come) << c.bytes;
  }
}

TEST(GameLogStart, ShownSafelyEscapesAndCuts) {
  EXPECT_EQ(ShownSafely("Date", 32), "\"Date\"");
  EXPECT_EQ(ShownSafely(std::string("a\"b\\c\t\r\n\0\x7F\xE9", 11), 32),
            "\"a\\\"b\\\\c\\t\\r\\n\\x00\\x7f\\xe9\"");
  EXPECT_EQ(ShownSafely("abcdef", 4), "\"abcd\"...");
  EXPECT_EQ(ShownSafely("abcd", 4, true), "\"abcd\"...");
}

}  // namespace
}  // namespace velmarro
