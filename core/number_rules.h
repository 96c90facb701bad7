#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace velmarro {

// The number rules work in extended precision: a 64-bit significand, rounded
// to nearest with ties to even.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must have a 64-bit significand");

// The number at the start of `text`: decimal (sign, digits with one point, an
// exponent after E or D) or a radix form after "&" (&H, &O, &B). Everything
// after the number is ignored; a text that holds no number gives 0.
long double NumericValueOfText(std::string_view text);

// The decimal text of `value` with at most `significant_digits` digits:
// ".5", "1.5", "100", "1E+15", "1.2E-15", "-3". Of the 18 leading digits the
// one after the last kept digit alone decides the rounding (a 5 rounds to
// even). Zero, subnormal values, infinities and NaN give "0"; a digit count
// outside 1 to 18 is taken as the nearest of those.
std::string NumberText(long double value, int significant_digits);

}  // namespace velmarro
