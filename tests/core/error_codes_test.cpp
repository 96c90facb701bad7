#include "core/error_codes.h"

#include <gtest/gtest.h>

namespace velmarro {
namespace {

TEST(DescribeErrorCode, NamesTheCommonCases) {
  EXPECT_STREQ(DescribeErrorCode(53), "the file does not exist");
  EXPECT_STREQ(DescribeErrorCode(76), "the folder does not exist");
  EXPECT_STREQ(DescribeErrorCode(61), "the disk is full");
  EXPECT_STREQ(DescribeErrorCode(12345), "an unexpected error");
}

TEST(DescribeErrorCode, TooManyOpenFilesIsNotANetworkError) {
  EXPECT_STREQ(DescribeErrorCode(67), "too many files are open");
}

TEST(FailureDetail, NamesTheVerbThePathTheReasonAndTheCode) {
  EXPECT_EQ(FailureDetail("write", "/home/ana/dmb/2019.csv", 76),
            "write /home/ana/dmb/2019.csv: the folder does not exist (error 76)");
  EXPECT_EQ(FailureDetail("read", "GL2019.TXT", 70),
            "read GL2019.TXT: the file is in use or access is denied (error 70)");
  EXPECT_EQ(FailureDetail("write", "x.csv", 999), "write x.csv: an unexpected error (error 999)");
}

}  // namespace
}  // namespace velmarro
