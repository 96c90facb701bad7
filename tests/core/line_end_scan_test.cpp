#include "core/line_end_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace velmarro {
namespace {

struct ScanCase {
  const char* name;
  std::string bytes;
  bool line_ended;
  std::size_t resume;  // offset into bytes
  std::size_t fields_passed;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// Forty short fields: the scan crosses several 64-byte chunks before the
// part each case is about.
const std::string kFields = [] {
  std::string fields;
  for (int i = 0; i < 40; ++i) fields += i % 2 == 0 ? "\"ab\"," : "12,";
  return fields;
}();

class ScanForLineEndCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanForLineEndCases, EndsTheLineOrStopsAtAFieldStart) {
  const ScanCase& c = GetParam();
  const auto* begin = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
  const LineEndScan scan = ScanForLineEnd(begin, begin + c.bytes.size());
  EXPECT_EQ(scan.line_ended, c.line_ended);
  EXPECT_EQ(static_cast<std::size_t>(scan.resume - begin), c.resume);
  if (!c.line_ended) {
    EXPECT_EQ(scan.fields_passed, c.fields_passed);
  }
}

const std::size_t kAfterFields = kFields.size();

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScanForLineEndCases,
    ::testing::Values(
        // Passed over whole: the line end and the LF after a CR are consumed.
        ScanCase{"CrLf", kFields + "\"Y\"\r\nnext", true, kAfterFields + 5, 0},
        ScanCase{"BareLineFeed", kFields + "7\nnext", true, kAfterFields + 2, 0},
        ScanCase{"BareCarriageReturn", kFields + "7\rnext", true, kAfterFields + 2, 0},
        ScanCase{"LineEndsAndCommasInsideQuotes", kFields + "\"a,\r\nb\"\r\nnext", true,
                 kAfterFields + 9, 0},
        ScanCase{"EmptyLine", "\r\nnext", true, 2, 0},
        // Stopped at the start of the field the fast rules do not cover.
        ScanCase{"BlankBeforeAQuote", kFields + " \"x\",1\r\n", false, kAfterFields, 40},
        ScanCase{"QuoteInsideABareField", kFields + "a\"b\",1\r\n", false, kAfterFields, 40},
        ScanCase{"BlankAfterAClosingQuote", kFields + "\"x\" ,1\r\n", false, kAfterFields, 40},
        ScanCase{"EndOfDataMark", kFields + "1\x1A\r\n", false, kAfterFields, 40},
        ScanCase{"CarriageReturnLast", kFields + "1\r", false, kAfterFields, 40},
        ScanCase{"NoLineEnd", kFields + "1", false, kAfterFields, 40},
        ScanCase{"UnusualFirstField", "\t\"x\",1\r\n", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarro
