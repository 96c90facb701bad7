/*
 * Checks PreferredQtPlatform against a table of display environments, one parameterized test per
 * row. In the rows, the three environment fields are the user's own choice, an X11 display and a
 * Wayland display. The result is "xcb;wayland" with both displays set, "xcb" with X11 alone, and
 * nothing when X11 is unset or empty or the user chose a platform; an empty choice counts as none.
 */
#include "app/qt_platform_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace velmarro {
namespace {

struct PlatformCase {
  const char* name;
  DisplayEnvironment environment;
  // std::nullopt here expects no platform to be preferred at all.
  std::optional<std::string> expected;
};

// Names the case in test names and failures instead of dumping its bytes.
void PrintTo(const PlatformCase& platform_case, std::ostream* out) { *out << platform_case.name; }

class PreferredQtPlatformTest : public testing::TestWithParam<PlatformCase> {};

TEST_P(PreferredQtPlatformTest, ChoosesX11WhenItCanUnlessTheUserChose) {
  EXPECT_EQ(PreferredQtPlatform(GetParam().environment), GetParam().expected);
}

// The last argument names each generated test after its case, so a failure reads as
// ".../WaylandWithXWayland" rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PreferredQtPlatformTest,
    testing::Values(
        PlatformCase{"WaylandWithXWayland", {std::nullopt, ":0", "wayland-0"}, "xcb;wayland"},
        PlatformCase{"X11Session", {std::nullopt, ":0", std::nullopt}, "xcb"},
        PlatformCase{"WaylandWithoutXWayland", {std::nullopt, std::nullopt, "wayland-0"}, std::nullopt},
        PlatformCase{"NoDisplayAtAll", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
        PlatformCase{"EmptyDisplayIsNoX11", {std::nullopt, "", "wayland-0"}, std::nullopt},
        PlatformCase{"UserChoseWayland", {"wayland", ":0", "wayland-0"}, std::nullopt},
        PlatformCase{"UserChoseOffscreen", {"offscreen", ":0", std::nullopt}, std::nullopt},
        PlatformCase{"EmptyChoiceIsNoChoice", {"", ":0", "wayland-0"}, "xcb;wayland"}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarro
