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

}  // namespace velmarro::fuzz
