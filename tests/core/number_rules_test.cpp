/*
 * Tests two routines together: NumericValueOfText reads a field's text as a long double, and
 * NumberText writes a long double with a given count of significant digits. Most cases send text
 * through both, in that order, and compare the written string, so a change on either side fails
 * them. A few tests compare the value alone against hex-float constants, or write chosen values,
 * to pin one side by itself. The cases cover leading whitespace, decimal and radix forms, rounding
 * to fifteen digits, clamping to 2^127, underflow to zero, and exponent-estimate edges over the
 * whole long double range.
 */
#include "core/number_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmarro {
namespace {

// The written text is compared as an exact string, so a leading zero, a trailing zero or an
// exponent sign in it is part of the rule under test.
struct TextCase {
  std::string text;
  std::string written;  // NumberText of its value with 15 digits
};

// EXPECT rather than ASSERT, so every failing text in a list is reported in one run, each tagged
// with its input.
void ExpectWrittenAs(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(NumberText(NumericValueOfText(c.text), 15), c.written)
        << "text: \"" << c.text << "\"";
  }
}

// Leading spaces, tabs and line feeds are skipped, but a carriage return is not, so "\r2" reads as
// 0. Reading stops at the first character that cannot continue the number, so "2A", "1,000" and "1
// 000" keep only their first part. D serves as an exponent letter like E.
TEST(NumberRulesTest, GameNumberFieldsAreWrittenAsTheirNumber) {
  ExpectWrittenAs({
      {"0", "0"},
      {"1.50", "1.5"},
      {"0.5", ".5"},
      {".5", ".5"},
      {"-0", "0"},
      {"", "0"},
      {"  2", "2"},
      {"\t2", "2"},
      {"\n2", "2"},
      {" \t\n \n2", "2"},
      {"\r2", "0"},
      {"2A", "2"},
      {"1,000", "1"},
      {"1 000", "1"},
      {"- 5", "0"},
      {"++5", "0"},
      {"1E20", "1E+20"},
      {"1D3", "1000"},
      {"3.14159265358979323846", "3.14159265358979"},
      {"0.0000000000000012", "1.2E-15"},
  });
}

// A second point, a sign not followed by a digit, or an exponent letter with no digits ends the
// number at what came before: "1E+" is 1 and "1E2.5" is 100.
TEST(NumberRulesTest, DecimalFormEdges) {
  ExpectWrittenAs({
      {"+7", "7"},
      {"-7", "-7"},
      {"-1.5", "-1.5"},
      {"1.2.3", "1.2"},
      {"..5", "0"},
      {".", "0"},
      {"-", "0"},
      {"00012.500", "12.5"},
      {"000.000", "0"},
      {"0E5", "0"},
      {"1e2", "100"},
      {"1d-2", ".01"},
      {"1E", "1"},
      {"1E+", "1"},
      {"1E-", "1"},
      {"1Ex5", "1"},
      {"1E2.5", "100"},
      {"2 E3", "2"},
      {"5E-1", ".5"},
      {"12345E-7", ".0012345"},
      {"0.00012345E4", "1.2345"},
      // Digits after the eighteenth are dropped but still place the point.
      {"1230000000000000000000", "1.23E+21"},
      {"123456789012345678999", "1.23456789012346E+20"},
      {"0.0000000000000000000001999999999999999999", "2E-22"},
  });
}

// The sixteenth digit alone decides; a five goes to the even neighbour.
TEST(NumberRulesTest, RoundingToFifteenDigitsLooksAtTheSixteenthDigitOnly) {
  // Take .1234567890123425: its fifteenth digit is an even 2 and its sixteenth a 5, so it stays at
  // 2. In ...3435 the fifteenth digit is an odd 3, so it goes up to 4. Later digits never break
  // the tie, so ...4251 and ...4259 both stay at 2.
  ExpectWrittenAs({
      {"0.1234567890123425", ".123456789012342"},
      {"0.1234567890123435", ".123456789012344"},
      {"0.12345678901234251", ".123456789012342"},
      {"0.12345678901234259", ".123456789012342"},
      {"0.1234567890123426", ".123456789012343"},
      {"0.1234567890123424999", ".123456789012342"},
      {"1234567890123455", "1.23456789012346E+15"},
      {"1234567890123445", "1.23456789012344E+15"},
  });
}

// A carry through all nines adds a digit and moves the point one place. 999999999999999.6 thus
// becomes 10^15, which needs sixteen figures and is written 1E+15.
TEST(NumberRulesTest, CarryThroughNinesRaisesThePlaceOfThePoint) {
  ExpectWrittenAs({
      {"0.9999999999999996", "1"},
      {"0.9999999999999995", "1"},
      {"0.9999999999999994", ".999999999999999"},
      {"9.9999999999999999", "10"},
      {"99999999999999.96", "100000000000000"},
      {"999999999999999.6", "1E+15"},
      {"0.000099999999999999999", ".0001"},
      {"-0.99999999999999999", "-1"},
      {"999999999999999999999", "1E+21"},
  });
}

// &H, &O and &B choose base 16, 8 and 2, and & followed directly by digits is octal. A value that
// fits 16 bits reads as signed, so &HFFFF is -1. A leading zero or the & suffix keeps it at 65535,
// and && widens once more. A prefix with no valid digit, or a value past 64 bits, gives 0.
TEST(NumberRulesTest, RadixForms) {
  ExpectWrittenAs({
      {"&H1F", "31"},
      {"&HFFFF", "-1"},
      {"&HFFFF&", "65535"},
      {"&H0FFFF", "65535"},
      {"&HFFFFFFFF", "-1"},
      {"&HFFFFFFFF&", "-1"},
      {"&HFFFFFFFF&&", "4294967295"},
      {"&H8000", "-32768"},
      {"&17", "15"},
      {"&B101", "5"},
      {"&O777", "511"},
      {"&HZ", "0"},
      {"&", "0"},
      {"&H", "0"},
      {"&H10000000000000000", "0"},
  });
}

// Prefix letters are case-blind, and Q is another octal letter. A space after &, or a sign before
// it, gives 0. A leading zero lifts a value out of the narrower signed reading: &H08000 is 32768.
// Sixty-four binary ones wrap to -1, while sixty-five give 0.
TEST(NumberRulesTest, RadixFormEdges) {
  ExpectWrittenAs({
      {"&h1f", "31"},
      {"&hff", "255"},
      {"&b2", "0"},
      {"&o17", "15"},
      {"&Q17", "15"},
      {"&q17", "15"},
      {"&8", "0"},
      {"&D1", "0"},
      {"& H1", "0"},
      {"  &H10", "16"},
      {"-&H10", "0"},
      {"&H1FG", "31"},
      {"&B1111111111111111", "-1"},
      {"&H7FFF", "32767"},
      {"&H8000&", "32768"},
      {"&H8000&&", "32768"},
      {"&H8000?", "32768"},
      {"&H8000??", "32768"},
      {"&H8000???", "32768"},
      {"&H08000", "32768"},
      {"&H10000", "65536"},
      {"&H7FFFFFFF", "2147483647"},
      {"&H80000000", "-2147483648"},
      {"&H80000000&", "-2147483648"},
      {"&H080000000", "2147483648"},
      {"&H100000000", "4294967296"},
      {"&HFFFFFFFFFFFFFFFF", "-1"},
      {"&H0FFFFFFFFFFFFFFFF", "-1"},
      {"&H000000000000000000001", "1"},
      {"&HFFFFFFFFFFFFFFFF?", "0"},
      {"&HFFFFFFFFFFFFFFFF&&", "-1"},
      {"&H7FFFFFFFFFFFFFFF?", "9.22337203685478E+18"},
      {"&H8000000000000000", "-9.22337203685478E+18"},
      {"&B11111111111111111111111111111111111111111111111111111111111111111", "0"},
      {"&O1777777777777777777777", "-1"},
      {"&O2000000000000000000000", "0"},
  });
}

// Compared as long double: 2^63 - 1 needs all 64 significand bits, so any rounding of radix values
// would show here.
TEST(NumberRulesTest, RadixValuesAreExact) {
  EXPECT_EQ(NumericValueOfText("&H8000000000000000"), -0x1p63L);
  EXPECT_EQ(NumericValueOfText("&H7FFFFFFFFFFFFFFF"), 0x1p63L - 1);
  EXPECT_EQ(NumericValueOfText("&HFFFFFFFFFFFFFFFE"), -2.0L);
  EXPECT_EQ(NumericValueOfText("&HFFFFFFFF&&"), 4294967295.0L);
}

TEST(NumberRulesTest, ExtremeExponents) {
  ExpectWrittenAs({
      {"1E5000", "1.70141183460469E+38"},
      {"-1E5000", "-1.70141183460469E+38"},
      {"1E-5000", "0"},
      {"1E70000", "1.70141183460469E+38"},
      {"1E-70000", "0"},
      {"1E99999999999999999999999999", "1.70141183460469E+38"},
      {"1E4932", "1.70141183460469E+38"},
      {"0.1E4933", "1.70141183460469E+38"},
      {"9.9E4931", "9.9E+4931"},
      {"0.001E4934", "1E+4931"},
      {"0.0000000001E4940", "1E+4930"},
      {"1E-4931", "1E-4931"},
      {"1E-4932", "0"},
      {"10E-4934", "0"},
      {"1000E-4935", "0"},
      {"1E-5000E", "0"},
      {"1E10000", "1.70141183460469E+38"},
      {"1000000000E-4940", "1E-4931"},
  });
}

// Only a long mantissa shows the cap: its point stands 10000 places out.
TEST(NumberRulesTest, ExponentMagnitudeStopsAt9999) {
  // The mantissa is 10^9999, so E-9999 gives 1. E-10005 and a twenty-digit exponent also give 1,
  // which shows the cap, while E-9998 gives 10.
  const std::string ten_to_9999 = "1" + std::string(9999, '0');
  ExpectWrittenAs({
      {ten_to_9999 + "E-9999", "1"},
      {ten_to_9999 + "E-10005", "1"},
      {ten_to_9999 + "E-99999999999999999999", "1"},
      {ten_to_9999 + "E-9998", "10"},
      {"-" + ten_to_9999 + "E-9999", "-1"},
  });
}

// Plain form needs every digit within fifteen places: 1E-15 is .000000000000001, but 1.2E-15 needs
// sixteen places and takes E form. Likewise 999999999999999 stays plain, while 1E15 becomes 1E+15.
TEST(NumberRulesTest, WrittenFormsOfTheFormTable) {
  ExpectWrittenAs({
      {"0.5", ".5"},
      {"1.5", "1.5"},
      {"100", "100"},
      {"1E15", "1E+15"},
      {"999999999999999", "999999999999999"},
      {"4.5E-5", ".000045"},
      {"1E-15", ".000000000000001"},
      {"1.2E-15", "1.2E-15"},
      {"0.00012345678901234", "1.2345678901234E-4"},
      {"170141183460469231731687303715884105728", "1.70141183460469E+38"},
      {"1E-16", "1E-16"},
      {"1.5E-14", ".000000000000015"},
      {"1.23E15", "1.23E+15"},
      {"123456789012345", "123456789012345"},
      {"12345678901234.5", "12345678901234.5"},
      {"1234567890123456", "1.23456789012346E+15"},
  });
}

// Zero of either sign, the infinities, NaN and anything below the smallest normal value are all
// written 0. The largest finite value is written in full, so the 2^127 clamp belongs to reading,
// not writing.
TEST(NumberRulesTest, NumberTextOfSpecialValues) {
  constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(NumberText(0.0L, 15), "0");
  EXPECT_EQ(NumberText(-0.0L, 15), "0");
  EXPECT_EQ(NumberText(0x1p127L, 15), "1.70141183460469E+38");
  EXPECT_EQ(NumberText(std::numeric_limits<long double>::max(), 15), "1.18973149535723E+4932");
  EXPECT_EQ(NumberText(-std::numeric_limits<long double>::max(), 15), "-1.18973149535723E+4932");
  EXPECT_EQ(NumberText(std::numeric_limits<long double>::min(), 15), "3.36210314311209E-4932");
  EXPECT_EQ(NumberText(std::numeric_limits<long double>::min() / 2, 15), "0");
  EXPECT_EQ(NumberText(std::numeric_limits<long double>::denorm_min(), 15), "0");
  EXPECT_EQ(NumberText(kInfinity, 15), "0");
  EXPECT_EQ(NumberText(-kInfinity, 15), "0");
  EXPECT_EQ(NumberText(std::numeric_limits<long double>::quiet_NaN(), 15), "0");
}

// The same form rule holds at other widths. At 7 digits, 1234567 stays plain and 12345678 takes E
// form. At 1 digit a half goes to even, so 25 gives 2E+1, 35 gives 4E+1, and 9.5 gives 1E+1.
TEST(NumberRulesTest, NumberTextWithOtherDigitCounts) {
  EXPECT_EQ(NumberText(1.0L / 3, 18), ".333333333333333333");
  // The first scaling gives 19 digits; dividing by ten rounds the last one up.
  EXPECT_EQ(NumberText(0x1.000000000000004p681L, 18), "1.00329130202262374E+205");
  EXPECT_EQ(NumberText(2.0L / 3, 7), ".6666667");
  EXPECT_EQ(NumberText(12345678.0L, 7), "1.234568E+7");
  EXPECT_EQ(NumberText(1234567.0L, 7), "1234567");
  EXPECT_EQ(NumberText(1e-7L, 7), ".0000001");
  EXPECT_EQ(NumberText(1e-8L, 7), "1E-8");
  EXPECT_EQ(NumberText(25.0L, 1), "2E+1");
  EXPECT_EQ(NumberText(35.0L, 1), "4E+1");
  EXPECT_EQ(NumberText(9.5L, 1), "1E+1");
}

// Checks every 16-bit integer against std::to_string at seven digits. ASSERT stops at the first
// mismatch rather than reporting thousands.
TEST(NumberRulesTest, SixteenBitValuesReadAsWholeNumbersWithSevenDigits) {
  for (int v = -32768; v <= 32767; ++v) {
    ASSERT_EQ(NumberText(static_cast<long double>(v), 7), std::to_string(v));
  }
}

// For k = -3 this gives a point, two zeros and a 1: .001. From k = 15 up, and below -15, the text
// takes E form.
std::string ExpectedPowerOfTen(int k) {
  if (k >= 15) return "1E+" + std::to_string(k);
  if (k >= 0) return "1" + std::string(static_cast<std::size_t>(k), '0');
  if (k >= -15) return "." + std::string(static_cast<std::size_t>(-k - 1), '0') + "1";
  return "1E-" + std::to_string(-k);
}

// 1.23456789012345 × 10^k
std::string ExpectedDigitsTimesPowerOfTen(int k) {
  // place counts the digits before the point: k = 2 gives 123.456789012345, and k = -1 gives
  // .123456789012345. k = -2 would need sixteen places after the point, so it falls to E form.
  const std::string digits = "123456789012345";
  const int place = k + 1;
  if (place == 15) return digits;
  if (place > 0 && place < 15) {
    return digits.substr(0, static_cast<std::size_t>(place)) + "." +
           digits.substr(static_cast<std::size_t>(place));
  }
  if (place == 0) return "." + digits;
  return "1.23456789012345E" + std::string(k > 0 ? "+" : "-") + std::to_string(std::abs(k));
}

// Covers every binary exponent where the estimate of the decimal exponent is
// one off, in both directions.
TEST(NumberRulesTest, PowersOfTenAcrossTheWholeRange) {
  // For each of the 9863 exponents the loop checks four values: 10^k, eighteen nines that must
  // round up to 10^(k+1), the next long double below 10^k, and fifteen ordinary digits.
  for (int k = -4931; k <= 4931; ++k) {
    const std::string exponent = std::to_string(k);
    ASSERT_EQ(NumberText(NumericValueOfText("1E" + exponent), 15), ExpectedPowerOfTen(k))
        << "1E" << exponent;
    ASSERT_EQ(NumberText(NumericValueOfText("9.99999999999999999E" + exponent), 15),
              ExpectedPowerOfTen(k + 1))
        << "9.99999999999999999E" << exponent;
    // The value just below 10^k rounds its 18 digits up to 10^18 again.
    const long double power = NumericValueOfText("1E" + exponent);
    ASSERT_EQ(NumberText(std::nextafter(power, 0.0L), 15), ExpectedPowerOfTen(k))
        << "below 1E" << exponent;
    ASSERT_EQ(NumberText(NumericValueOfText("1.23456789012345E" + exponent), 15),
              ExpectedDigitsTimesPowerOfTen(k))
        << "1.23456789012345E" << exponent;
  }
}

// At these powers of two 19728/65536, a little below log10(2), puts the first
// estimate of the decimal exponent one too high (negative exponents) or one
// too low (positive exponents).
TEST(NumberRulesTest, PowersOfTwoWhereTheDecimalExponentEstimateIsOff) {
  EXPECT_EQ(NumberText(0x1p-16374L, 15), "8.60698404636696E-4930");
  EXPECT_EQ(NumberText(0x1p-11577L, 15), "9.45671276428188E-3486");
  EXPECT_EQ(NumberText(0x1p-681L, 15), "9.96719495109757E-206");
  EXPECT_EQ(NumberText(0x1p681L, 15), "1.00329130202262E+205");
  EXPECT_EQ(NumberText(0x1p11587L, 15), "1.08282870118215E+3488");
  EXPECT_EQ(NumberText(0x1p16374L, 15), "1.1618471634348E+4929");
  // 2^-16382 is the smallest normal long double and gives the same text as numeric_limits min
  // above; 2^16383 is the largest power of two.
  EXPECT_EQ(NumberText(0x1p-16382L, 15), "3.36210314311209E-4932");
  EXPECT_EQ(NumberText(0x1p16383L, 15), "5.94865747678616E+4931");
  EXPECT_EQ(NumberText(0x1p-1000L, 15), "9.33263618503219E-302");
  EXPECT_EQ(NumberText(0x1p1000L, 15), "1.07150860718627E+301");
  EXPECT_EQ(NumberText(0x1p-1L, 15), ".5");
  EXPECT_EQ(NumberText(0x1p-4L, 15), ".0625");
}

// The value is one rounded product or quotient of the eighteen-digit integer
// and a power of ten built from the rounded constants 10^8, 10^16, ...; for
// 10^33 that power is one unit above the correctly rounded 10^33.
TEST(NumberRulesTest, ValueIsOneScalingByTheBuiltPowerOfTen) {
  // Exact significands expose any change in how the power of ten is built or applied, even one the
  // fifteen-digit text would hide.
  EXPECT_EQ(NumericValueOfText("1E33"), 0xc5371912364ce306p46L);
  EXPECT_EQ(NumericValueOfText("1E-33"), 0xa6274bbdd0fadd61p-173L);
  EXPECT_EQ(NumericValueOfText("1.5"), 1.5L);
  EXPECT_EQ(NumericValueOfText("1E20"), 1e20L);
  EXPECT_EQ(NumericValueOfText("1E4096"), 1e4096L);
  EXPECT_EQ(NumericValueOfText("1E5000"), 0x1p127L);
  // Underflow keeps the sign, although NumberText writes negative zero as 0.
  EXPECT_TRUE(std::signbit(NumericValueOfText("-1E-5000")));
  // Eighteen digits lie below 2^64, so a 64-bit significand holds them exactly and no scaling
  // applies.
  EXPECT_EQ(NumericValueOfText("123456789012345678"), 123456789012345678.0L);
}

}  // namespace
}  // namespace velmarro
