#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace velmarro {

// The number rules work in extended precision: a 64-bit significand, rounded
// to nearest with ties to even.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must have a 64-bit significand");

// The number at the start of `text`, after any blanks, tabs and LFs.
// Everything after the number is ignored; a text that holds no number gives 0.
//
// Decimal: a sign, digits with at most one point, an exponent after E or D
// (at most 9999). The first 18 significant digits count, the rest only move
// the point. A value of 10^4932 or more is capped at 2^127
// (1.70141183460469E+38), the largest value the game's number format holds;
// one below 10^-4932 is 0.
//
// Radix, after "&": B binary, H hexadecimal, O or Q octal, any other byte an
// octal digit. The digits form a 64-bit value (0 when more bits are needed);
// what a suffix and the first digit make of it, first rule that applies:
//   "?"                      unsigned; 0 from 2^63 on
//   first digit 0            the 64 bits as a signed number ("&H0FFFF" 65535)
//   2^32 or more             the 64 bits as a signed number
//   "&&"                     unsigned ("&HFFFFFFFF&&" 4294967295)
//   2^16 up to 2^32          the 32 bits as a signed number ("&HFFFFFFFF" -1)
//   "&" below 2^16           unsigned ("&HFFFF&" 65535)
//   below 2^16               the 16 bits as a signed number ("&HFFFF" -1)
long double NumericValueOfText(std::string_view text);

// The decimal text of `value` with at most `significant_digits` digits:
// ".5", "1.5", "100", "1E+15", "1.2E-15", "-3". Of the 18 leading digits the
// one after the last kept digit alone decides the rounding (a 5 rounds to
// even). Zero, subnormal values, infinities and NaN give "0"; a digit count
// outside 1 to 18 is taken as the nearest of those.
std::string NumberText(long double value, int significant_digits);

}  // namespace velmarro
