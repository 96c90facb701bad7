/*
 * Turns game text into extended-precision numbers and numbers back into short decimal text.
 * Parsing skips leading blanks, then either reads the digits after "&" into 64 bits and
 * reinterprets them by suffix and size, or gathers up to 18 decimal digits with a point place and
 * exponent and scales them by a power of ten. Formatting takes 18 leading digits and a point place
 * from the value, rounds them to the requested count, trims trailing zeros and picks plain,
 * point-first or E notation. Both directions build their powers of ten through ScaleByPowerOfTen.
 */
#include "core/number_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmarro {
namespace {

// 10^0 to 10^7 are exact; the larger constants are 10^8, 10^16, ... 10^4096,
// each rounded to a 64-bit significand.
constexpr std::array<long double, 8> kSmallPowersOfTen = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
// Entry i is 10^(8·2^i), so it matches bit i of m / 8 in PowerOfTen.
constexpr std::array<long double, 10> kLargePowersOfTen = {
    1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};
constexpr int kLargestPowerStep = 4096;

// 10^m for 0 <= m <= 4096: the exact small power, then one product per set
// bit of m / 8, smallest constant first, each product rounded.
long double PowerOfTen(int m) {
  // Example: m = 13 gives the exact 10^5, then m / 8 = 1 sets bit 0, giving 10^5 × 10^8; m = 4096
  // gives 1 × 10^4096 from bit 9 alone.
  long double power = kSmallPowersOfTen[static_cast<std::size_t>(m % 8)];
  int bits = m / 8;
  for (std::size_t i = 0; bits != 0; ++i, bits /= 2) {
    if (bits % 2 != 0) power *= kLargePowersOfTen[i];
  }
  return power;
}

// x × 10^m, or x ÷ 10^-m for negative m. Beyond 10^4096 the operand is
// scaled by 10^4096 first, so the power itself never overflows.
long double ScaleByPowerOfTen(long double x, int m) {
  const bool divide = m < 0;
  int count = divide ? -m : m;
  const long double largest = kLargePowersOfTen.back();
  // Example: m = -9000 divides by 10^4096 twice and leaves 808 for PowerOfTen.
  while (count > kLargestPowerStep) {
    x = divide ? x / largest : x * largest;
    count -= kLargestPowerStep;
  }
  const long double power = PowerOfTen(count);
  return divide ? x / power : x * power;
}

// Rounds toward minus infinity for a positive denominator where C++ division truncates: -5 / 2
// gives -2 with remainder -1, so -3.
int FloorDivide(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return numerator % denominator < 0 ? quotient - 1 : quotient;
}

constexpr int kLeadingDigitCount = 18;
constexpr long double kLowestLeadingDigits = 1e17L;
constexpr long double kLeadingDigitsLimit = 1e18L;

// The 18 leading decimal digits of a normal positive value, most significant
// first, and the exponent P with value = 0.d1...d18 × 10^P.
struct LeadingDigits {
  std::array<int, kLeadingDigitCount> digits{};
  int point_place = 0;
};

LeadingDigits LeadingDigitsOf(long double magnitude) {
  // ilogb is the floor of log2, so the product below estimates the floor of log10.
  const int binary_exponent = std::ilogb(magnitude);
  // 19728 / 65536 is just below log10(2), so the estimate is at most one off.
  int decimal_exponent = FloorDivide(binary_exponent * 19728, 65536);
  // Scaling by 10^(17 - estimate) puts a correct estimate's value in [10^17, 10^18); nearbyint
  // rounds in the current mode, ties to even by default.
  long double scaled =
      std::nearbyint(ScaleByPowerOfTen(magnitude, 17 - decimal_exponent));
  // An estimate one too high leaves only 17 digits.
  if (scaled < kLowestLeadingDigits) {
    --decimal_exponent;
    scaled = std::nearbyint(ScaleByPowerOfTen(magnitude, 17 - decimal_exponent));
  }
  // Too low an estimate, or a run of nines rounded up, reaches 10^18.
  if (scaled >= kLeadingDigitsLimit) {
    // Example: 1000 has binary exponent 9, estimate 177552 / 65536 floored to 2, scaled 10^18;
    // this gives 10^17 and exponent 3.
    scaled = std::nearbyint(scaled / 10);
    ++decimal_exponent;
  }

  LeadingDigits result;
  auto integer = static_cast<std::uint64_t>(scaled);
  // Filled from the last digit back, since % 10 yields the least significant digit first.
  for (int i = kLeadingDigitCount - 1; i >= 0; --i) {
    result.digits[static_cast<std::size_t>(i)] = static_cast<int>(integer % 10);
    integer /= 10;
  }
  // One more than the exponent because the digits sit after the point: 1000 is 0.1 × 10^4.
  result.point_place = decimal_exponent + 1;
  return result;
}

// Keeps `kept` digits; digit kept+1 alone decides, a tie goes to even.
void RoundToDigits(LeadingDigits& number, int kept) {
  if (kept >= kLeadingDigitCount) return;
  auto& digits = number.digits;
  // kept is at least 1 when called from NumberText, so kept - 1 is a valid index.
  const int next = digits[static_cast<std::size_t>(kept)];
  const bool last_is_odd = digits[static_cast<std::size_t>(kept - 1)] % 2 != 0;
  for (int i = kept; i < kLeadingDigitCount; ++i) digits[static_cast<std::size_t>(i)] = 0;
  if (next < 5 || (next == 5 && !last_is_odd)) return;
  int i = kept - 1;
  // Carry through nines: 9, 9, 6 kept to 2 rounds up to 1, 0 with the point moved one place, 0.99
  // becoming 0.1 × 10 more.
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == 9) {
    digits[static_cast<std::size_t>(i)] = 0;
    --i;
  }
  if (i >= 0) {
    ++digits[static_cast<std::size_t>(i)];
  } else {
    digits[0] = 1;
    ++number.point_place;
  }
}

// Digits from index `from` up to but not including `to`.
std::string DigitsText(const LeadingDigits& number, int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) {
    text += static_cast<char>('0' + number.digits[static_cast<std::size_t>(i)]);
  }
  return text;
}

// ----- text to number -----

bool IsSkippedBeforeNumber(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// 0-9 then A-Z in either case; -1 for any other byte.
int RadixDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

enum class RadixSuffix { kNone, kLong, kQuad, kUnsigned };

// The text after the "&".
long double RadixValue(std::string_view text) {
  std::size_t pos = 0;
  unsigned base = 8;
  if (pos < text.size()) {
    switch (text[pos]) {
      case 'B': case 'b': base = 2; ++pos; break;
      case 'H': case 'h': base = 16; ++pos; break;
      case 'O': case 'o': case 'Q': case 'q': base = 8; ++pos; break;
      // No letter means octal and the position stays on the digit.
      default: break;  // the byte is the first digit of an octal number
    }
  }
  auto digit_of_base = [&](std::size_t at) {
    if (at >= text.size()) return -1;
    const int digit = RadixDigitValue(text[at]);
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
  };

  // "&" with no digit of the base after it gives 0.
  if (digit_of_base(pos) < 0) return 0;
  const bool first_digit_is_zero = digit_of_base(pos) == 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (int digit; (digit = digit_of_base(pos)) >= 0; ++pos) {
    const auto d = static_cast<std::uint64_t>(digit);
    // value × base + d stays within 64 bits exactly when value ≤ (max - d) / base.
    if (value > (kMax - d) / base) return 0;  // needs more than 64 bits
    value = value * base + d;
  }

  RadixSuffix suffix = RadixSuffix::kNone;
  if (pos < text.size() && text[pos] == '?') {
    suffix = RadixSuffix::kUnsigned;
  } else if (pos < text.size() && text[pos] == '&') {
    const bool doubled = pos + 1 < text.size() && text[pos + 1] == '&';
    suffix = doubled ? RadixSuffix::kQuad : RadixSuffix::kLong;
  }

  constexpr std::uint64_t k2To15 = std::uint64_t{1} << 15;
  constexpr std::uint64_t k2To16 = std::uint64_t{1} << 16;
  constexpr std::uint64_t k2To31 = std::uint64_t{1} << 31;
  constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;
  constexpr std::uint64_t k2To63 = std::uint64_t{1} << 63;
  const auto as_signed = static_cast<std::int64_t>(value);  // two's complement

  if (suffix == RadixSuffix::kUnsigned) {
    return value >= k2To63 ? 0 : static_cast<long double>(value);
  }
  if (first_digit_is_zero || value >= k2To32) return static_cast<long double>(as_signed);
  if (suffix == RadixSuffix::kQuad) return static_cast<long double>(value);
  if (value >= k2To16) {
    // Example: "&H80000000" is 2^31, so 2^31 - 2^32 gives -2147483648.
    return static_cast<long double>(value >= k2To31 ? as_signed - std::int64_t{k2To32}
                                                    : as_signed);
  }
  if (suffix == RadixSuffix::kLong) return static_cast<long double>(value);
  // Example: "&H8000" is 2^15, so 32768 - 65536 gives -32768.
  return static_cast<long double>(value >= k2To15 ? as_signed - std::int64_t{k2To16}
                                                  : as_signed);
}

constexpr std::int64_t kLargestExponentDigits = 9999;
constexpr std::int64_t kOverflowPlace = 4933;
constexpr long double kOverflowMagnitude = 0x1p127L;

// A sign, digits with at most one point, then an exponent after E or D.
long double DecimalValue(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  std::uint64_t mantissa = 0;
  std::int64_t significant = 0;   // significant digits read, kept or not
  std::int64_t point_place = 0;   // point's place counted from the first one
  bool seen_point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.') {
      if (seen_point) break;
      seen_point = true;
      continue;
    }
    if (!IsDecimalDigit(c)) break;
    const int digit = c - '0';
    // Zeros before the first significant digit only move the point when they follow it: "0.005"
    // leaves point_place at -2.
    if (significant == 0 && digit == 0) {
      if (seen_point) --point_place;
      continue;
    }
    // Digits past the eighteenth are not added, but still counted and, before the point, still
    // raise point_place.
    if (significant < kLeadingDigitCount) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit);
    }
    ++significant;
    if (!seen_point) ++point_place;
  }

  std::int64_t exponent = 0;
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    bool negative_exponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negative_exponent = text[pos] == '-';
      ++pos;
    }
    for (; pos < text.size() && IsDecimalDigit(text[pos]); ++pos) {
      // Clamping at 9999 keeps the exponent from overflowing on any run of digits.
      exponent = std::min(kLargestExponentDigits, exponent * 10 + (text[pos] - '0'));
    }
    if (negative_exponent) exponent = -exponent;
  }

  long double magnitude = 0;
  if (significant > 0) {
    // The value is 0.mantissa × 10^place, so the mantissa, an integer of `kept` digits, is scaled
    // by place - kept. Example: "1234.5" gives mantissa 12345, place 4, kept 5, so 12345 × 10^-1;
    // "0.005" gives 5 × 10^(-2 - 1).
    const std::int64_t place = point_place + exponent;
    // A place of 4933 or more means a value of at least 10^4932; a place of -4933 or less leaves
    // magnitude at 0.
    if (place >= kOverflowPlace) {
      magnitude = kOverflowMagnitude;
    } else if (place > -kOverflowPlace) {
      const std::int64_t kept = std::min<std::int64_t>(significant, kLeadingDigitCount);
      magnitude = ScaleByPowerOfTen(static_cast<long double>(mantissa),
                                    static_cast<int>(place - kept));
    }
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace

long double NumericValueOfText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsSkippedBeforeNumber(text[pos])) ++pos;
  // The radix rules see only the text after "&".
  if (pos < text.size() && text[pos] == '&') return RadixValue(text.substr(pos + 1));
  return DecimalValue(text.substr(pos));
}

std::string NumberText(long double value, int significant_digits) {
  // isnormal is false for zero, subnormals, infinities and NaN.
  if (!std::isnormal(value)) return "0";
  const int n = std::clamp(significant_digits, 1, kLeadingDigitCount);

  LeadingDigits number = LeadingDigitsOf(std::fabs(value));
  RoundToDigits(number, n);
  // Trailing zeros are trimmed, keeping at least one digit.
  int k = n;
  while (k > 1 && number.digits[static_cast<std::size_t>(k - 1)] == 0) --k;
  const int p = number.point_place;

  std::string text = value < 0 ? "-" : "";
  // Example: 100 with n = 15 has k = 1, p = 3, so "1" then "00"; 1.5 has k = 2, p = 1 and takes
  // the next case; 0.5 has p = 0, k = 1 and takes the leading-point case.
  if (k <= p && p <= n) {
    text += DigitsText(number, 0, k) + std::string(static_cast<std::size_t>(p - k), '0');
  } else if (0 < p && p < k) {
    text += DigitsText(number, 0, p);
    text += '.';
    text += DigitsText(number, p, k);
  } else if (p <= 0 && k - p <= n) {
    text += '.';
    text.append(static_cast<std::size_t>(-p), '0');
    text += DigitsText(number, 0, k);
  } else {
    // E notation shows d1.d2..., so its exponent is p - 1: 10^15 has p = 16, which is above n =
    // 15, giving "1E+15".
    text += DigitsText(number, 0, 1);
    if (k > 1) {
      text += '.';
      text += DigitsText(number, 1, k);
    }
    text += p - 1 > 0 ? "E+" : "E-";
    text += std::to_string(std::abs(p - 1));
  }
  return text;
}

}  // namespace velmarro
