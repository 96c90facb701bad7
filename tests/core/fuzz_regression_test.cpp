// Inputs the fuzz targets stopped at, kept as cases.

#include <gtest/gtest.h>

#include "core/number_rules.h"

namespace velmarro {
namespace {

// A value just below 10^4932 rounds up to 1E+4932 at 15 digits, and that text,
// read back, lies past the range of values and stands for 2^127: near the top
// a number text does not survive being read back.
TEST(FuzzRegression, NumberTextJustBelowTheTopReadsBackAsTheCap) {
  const long double value = NumericValueOfText(".99999999999999996E4932");
  EXPECT_EQ(NumberText(value, 15), "1E+4932");
  EXPECT_EQ(NumberText(NumericValueOfText("1E+4932"), 15), "1.70141183460469E+38");
}

}  // namespace
}  // namespace velmarro
