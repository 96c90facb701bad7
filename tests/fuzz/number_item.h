#pragma once

#include <string_view>

namespace velmarro::fuzz {

// True when `text` is a number item with at most `digits` significant digits:
// a minus sign only before a nonzero value; then whole digits without a
// leading zero (or the single digit 0), digits with a point and no trailing
// zero after it (no zero before the point), or d[.ddd]E+x / d[.ddd]E-x with
// one to four exponent digits, used only where the plain form would need more
// than `digits` digits.
bool IsNumberItem(std::string_view text, int digits);

// True when `item`, read back with NumericValueOfText, stands for `value`
// within the rounding of 15 significant digits; a value below the smallest
// normal one must be written as 0. At the edges of the range neither holds
// for every value and nothing is compared: a text of 1E+4932 or more reads
// back as 2^127, and texts just above the smallest normal value read back
// below it.
bool ItemStandsForValue(std::string_view item, long double value);

}  // namespace velmarro::fuzz
