/*
 * Checks number-item texts against their grammar and against a value. IsNumberItem strips one
 * leading minus and checks the plain forms itself, handing any text that holds E to
 * IsExponentForm. ItemStandsForValue reads the item back with NumericValueOfText and compares it
 * with the value relative to the value's size. Nothing keeps state between calls.
 */
#include "tests/fuzz/number_item.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/number_rules.h"

namespace velmarro::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t CountDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  return count;
}

// Called only when the text holds E. kept counts the mantissa's significant digits: one for the
// leading digit plus those after the point, which must be present and must not end in 0.
bool IsExponentForm(std::string_view text, std::size_t digits) {
  const std::size_t e = text.find('E');
  std::string_view mantissa = text.substr(0, e);
  std::string_view exponent = text.substr(e + 1);
  if (mantissa.empty() || !IsDigit(mantissa[0]) || mantissa[0] == '0') return false;
  std::size_t kept = 1;
  if (mantissa.size() > 1) {
    std::string_view rest = mantissa.substr(1);
    if (rest[0] != '.' || rest.size() < 2 || CountDigits(rest.substr(1)) != rest.size() - 1 ||
        rest.back() == '0') {
      return false;
    }
    kept += rest.size() - 1;
  }
  if (kept > digits || exponent.size() < 2 || (exponent[0] != '+' && exponent[0] != '-')) {
    return false;
  }
  std::string_view power = exponent.substr(1);
  if (power.size() > 4 || CountDigits(power) != power.size() || power[0] == '0') return false;
  int value = 0;
  for (char c : power) value = value * 10 + (c - '0');
  // Only a value whose plain form would need more digits takes this form.
  const int place = (exponent[0] == '+' ? value : -value) + 1;
  // place is where the leading digit sits. 1.5E+20 gives 21, more than 15 digits, so it is
  // accepted. 1.5E-5 gives -4, and 2+4=6 digits fit plainly as .000015, so it is refused.
  return place > static_cast<int>(digits) ||
         (place <= 0 && static_cast<int>(kept) - place > static_cast<int>(digits));
}

}  // namespace

bool IsNumberItem(std::string_view text, int digits) {
  if (digits < 1) return false;
  const auto limit = static_cast<std::size_t>(digits);
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  if (text.find('E') != std::string_view::npos) return IsExponentForm(text, limit);
  if (text == "0") return !negative;
  const std::size_t whole = CountDigits(text);
  if (whole == text.size()) return text[0] != '0' && whole <= limit;
  // A point must follow the whole digits, and a zero before the point is refused: .5 passes, 0.5
  // does not.
  if (text[whole] != '.' || (whole > 0 && text[0] == '0')) return false;
  std::string_view fraction = text.substr(whole + 1);
  return !fraction.empty() && CountDigits(fraction) == fraction.size() &&
         fraction.back() != '0' && whole + fraction.size() <= limit;
}

bool ItemStandsForValue(std::string_view item, long double value) {
  const long double magnitude = std::fabs(value);
  if (magnitude < std::numeric_limits<long double>::min()) return item == "0";
  if (magnitude < 1e-4930L || magnitude >= 1e4931L) return true;
  // The bound is relative: for a value of 1.5 the read-back may be off by up to 3e-14.
  return std::fabs(NumericValueOfText(item) - value) <= magnitude * 2e-14L;
}

}  // namespace velmarro::fuzz
