// The number rules count on a 64-bit significand for long double. On x86-64
// Windows that holds only if the runtime sets the x87 unit to extended
// precision at start-up (the system's own default is 53 bits).

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(ExtendedPrecision, ArithmeticKeepsSixtyFourBits) {
  EXPECT_EQ(LDBL_MANT_DIG, 64);

  volatile long double one = 1.0L;
  volatile long double smallest_step = 1.0L / 9223372036854775808.0L;  // 2^-63
  EXPECT_GT(one + smallest_step, one);

  // (2^31 + 1)^2 = 2^62 + 2^32 + 1 needs 63 bits; 53 bits would lose the 1.
  volatile long double factor = 2147483649.0L;
  EXPECT_EQ(factor * factor, 4611686018427387904.0L + 4294967297.0L);
}

}  // namespace
