#include "core/windows_error_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace velmarro {
namespace {

TEST(CodeOfWindowsError, MapsTheErrorsThatMatter) {
  const std::pair<std::uint32_t, int> cases[] = {
      {2, 53},  {3, 76},  {5, 70},  {32, 70},  {8, 7},    {14, 7},   {21, 71}, {39, 61},
      {112, 61}, {87, 5},  {7, 241}, {9, 241}, {10, 241}, {40, 75}, {206, 75}, {0xFFFFFFFFu, 75},
      // A pipe whose reader left: a code of its own, on Windows and wine alike;
      // a handle not open for the call (a closed stream).
      {109, 77}, {232, 77}, {233, 77}, {114, 52},
      // A disk that is gone, a name it refuses, a folder where a file was meant.
      {55, 71}, {123, 75}, {267, 70}};
  for (const auto& [error, code] : cases) EXPECT_EQ(CodeOfWindowsError(error), code) << error;
}

TEST(WordsOfWindowsError, SayMoreThanTheCodeOnlyWhereTheyDo) {
  EXPECT_STREQ(WordsOfWindowsError(55), "the disk is not connected");
  EXPECT_STREQ(WordsOfWindowsError(123), "the name is not allowed on that disk");
  EXPECT_STREQ(WordsOfWindowsError(267), "it is a folder");
  EXPECT_EQ(WordsOfWindowsError(5), nullptr);
  EXPECT_EQ(WordsOfWindowsError(2), nullptr);
}

TEST(CodeOfWindowsError, GivesEachOfTheFirstFortyErrorsItsCode) {
  const int codes[] = {0,  75, 53, 76, 67, 70, 51, 241, 7,  241, 241, 51, 51, 51,
                       7,  68, 75, 74, 53, 70, 68, 71,  51, 72,  51,  72, 72, 72,
                       72, 72, 72, 72, 70, 70, 72, 72,  70, 75,  62,  61};
  for (std::uint32_t error = 0; error < 40; ++error) {
    EXPECT_EQ(CodeOfWindowsError(error), codes[error]) << error;
  }
}

}  // namespace
}  // namespace velmarro
