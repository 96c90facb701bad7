// Arbitrary bytes as a game-number text: its value must be finite, its
// number text must keep the item grammar with at most 15 significant digits
// and stand for the value within the rounding of 15 digits, and reading that
// text back must give the same text. The first two bytes also
// make a 16-bit value, whose 7-digit text must be its plain decimal form.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  if (!velmarro::fuzz::ItemStandsForValue(item, value)) {
    Broken("number text does not stand for the value", item);
  }
  // Read back and written again, the text stays the same, except at the
  // edges of the range where the reading back itself gives way.
  const long double magnitude = std::fabs(value);
  if (magnitude >= 1e-4930L && magnitude < 1e4931L &&
      NumberText(NumericValueOfText(item), 15) != item) {
    Broken("number text not stable when read back", item);
  }

  if (size >= 2) {
    const auto whole = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    if (NumberText(whole, 7) != std::to_string(whole)) {
      Broken("16-bit value not in plain decimal", std::to_string(whole));
    }
  }
  return 0;
}
