/*
 * Checks the words the conversion gives each error number, and the one-line failure message built
 * from a verb, a path, those words and the number.
 */
#include "core/error_codes.h"

#include <gtest/gtest.h>

#include <utility>

namespace velmarro {
namespace {

// Every code the conversion records, by its number, with its words.
TEST(DescribeErrorCode, EveryCodeHasItsWords) {
  // Any number outside this table, such as 12345, gets the words for an unexpected error rather
  // than failing.
  const std::pair<int, const char*> cases[] = {
      {5, "the system refused the request"},
      {7, "out of memory"},
      {51, "the system reported a failure without a reason"},
      {52, "the file is not open"},
      {53, "the file does not exist"},
      {55, "the file is open already"},
      {57, "the device took only part of the data"},
      {61, "the disk is full"},
      {62, "the input ended"},
      {64, "the file name is empty or holds * or ?"},
      {67, "too many files are open"},
      {68, "the drive does not exist"},
      {70, "the file is in use or access is denied"},
      {71, "the drive is not ready"},
      {72, "the disk could not be read or written"},
      {74, "the drive belongs to another device"},
      {75, "the path is not valid"},
      {76, "the folder does not exist"},
      {77, "the pipe was closed by its reader"},
      {12345, "an unexpected error"},
  };
  for (const auto& [code, words] : cases) EXPECT_STREQ(DescribeErrorCode(code), words) << code;
}

TEST(FailureDetail, NamesTheVerbThePathTheReasonAndTheCode) {
  EXPECT_EQ(FailureDetail("write", "/home/ana/dmb/2019.csv", 76),
            "write /home/ana/dmb/2019.csv: the folder does not exist (error 76)");
  EXPECT_EQ(FailureDetail("read", "GL2019.TXT", 70),
            "read GL2019.TXT: the file is in use or access is denied (error 70)");
  // 999 is not in the table, so the message falls back to the unexpected-error words but still
  // shows 999 in parentheses.
  EXPECT_EQ(FailureDetail("write", "x.csv", 999), "write x.csv: an unexpected error (error 999)");
  // A fourth argument replaces the table's words for the code, while the code itself still closes
  // the message.
  EXPECT_EQ(FailureDetail("read", "logs", 70, "it is a folder"),
            "read logs: it is a folder (error 70)");
}

}  // namespace
}  // namespace velmarro
