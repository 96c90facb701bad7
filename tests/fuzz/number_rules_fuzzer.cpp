// Arbitrary bytes as a game-number text: its value must be finite, its
// number text must keep the item grammar with at most 15 significant digits,
// reading that text back must give the same text, and the text must stand
// for the value within the rounding of 15 digits. The first two bytes also
// make a 16-bit value, whose 7-digit text must be its plain decimal form.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "core/number_rules.h"
#include "tests/fuzz/number_item.h"

namespace {

[[noreturn]] void Broken(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velmarro::NumberText;
  using velmarro::NumericValueOfText;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const long double value = NumericValueOfText(text);
  if (!std::isfinite(value)) Broken("value not finite", std::string(text));
  const std::string item = NumberText(value, 15);
  if (!velmarro::fuzz::IsNumberItem(item, 15)) Broken("number text out of its grammar", item);
  const long double read_back = NumericValueOfText(item);
  if (NumberText(read_back, 15) != item) Broken("number text not stable when read back", item);
  if (std::fabs(value) < std::numeric_limits<long double>::min()) {
    if (item != "0") Broken("a zero or tiny value not written as 0", item);
  } else if (std::fabs(read_back - value) > std::fabs(value) * 2e-14L) {
    Broken("number text far from the value", item);
  }

  if (size >= 2) {
    const auto whole = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    if (NumberText(whole, 7) != std::to_string(whole)) {
      Broken("16-bit value not in plain decimal", std::to_string(whole));
    }
  }
  return 0;
}
