/*
 * Checks that ErrorState keeps the most recent code for the whole run and, for each RunFile, only
 * its first failure and that failure's words, until ForgetFailures clears that one file.
 */
#include "core/error_state.h"

#include <gtest/gtest.h>

#include "core/windows_error_codes.h"

namespace velmarro {
namespace {

TEST(ErrorState, KeepsTheLastCodeAndEachFilesFirstFailure) {
  ErrorState errors;
  EXPECT_EQ(errors.LastCode(), 0);
  errors.Record(RunFile::kSchedule, 70);
  // A later code on the same file moves LastCode but does not replace the first failure, 70.
  errors.Record(RunFile::kSchedule, 52);
  errors.Record(RunFile::kGameLog, 61);
  EXPECT_EQ(errors.LastCode(), 61);
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 70);
  EXPECT_EQ(errors.FailureOf(RunFile::kGameLog), 61);
  // Forgetting one file's failures leaves the other file's first failure in place.
  errors.ForgetFailures(RunFile::kGameLog);
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 70);
}

TEST(ErrorState, KeepsTheWordsOfEachFilesFirstFailure) {
  ErrorState errors;
  errors.Record(RunFile::kGameLog, 70, "it is a folder");
  errors.Record(RunFile::kGameLog, 71, "the disk is not connected");
  errors.Record(RunFile::kSchedule, 61);
  EXPECT_STREQ(errors.WordsOf(RunFile::kGameLog), "it is a folder");
  EXPECT_EQ(errors.WordsOf(RunFile::kSchedule), nullptr);
  errors.ForgetFailures(RunFile::kGameLog);
  EXPECT_EQ(errors.WordsOf(RunFile::kGameLog), nullptr);
}

TEST(ErrorState, ZeroIsRecordedAs51) {
  ErrorState errors;
  // Record returns the code it stored, so a zero passed in comes back as 51 and is kept as 51 in
  // both places.
  EXPECT_EQ(errors.Record(RunFile::kGameLog, 0), 51);
  EXPECT_EQ(errors.LastCode(), 51);
  EXPECT_EQ(errors.FailureOf(RunFile::kGameLog), 51);
}

TEST(ErrorState, EndOfInput62AndSecondOpen55AreNoFailures) {
  ErrorState errors;
  errors.Record(RunFile::kGameLog, 62);
  // 62 and 55 still become the last code but never count as a file's failure.
  errors.Record(RunFile::kGameLog, 55);
  EXPECT_EQ(errors.LastCode(), 55);
  EXPECT_FALSE(errors.FailureOf(RunFile::kGameLog).has_value());
}

TEST(ErrorStateDeathTest, FatalCodesEndTheProcessWith255) {
  ErrorState errors;
  EXPECT_EXIT(errors.Record(RunFile::kGameLog, CodeOfWindowsError(9)),
              ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace velmarro
