// The overlay's legibility rule: a colour reads on its backdrop at the asked contrast, changed as
// little as it can be and keeping its hue.
#include "host/ogl/LegibleColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zvr {
namespace {

// Hue in degrees, NaN for greys.
double hueOf(const Color& c) {
  const double r = c[0], g = c[1], b = c[2];
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  // Equal channels have no hue, and going on would divide by zero; NaN tells the caller to skip
  // its hue check.
  if (hi == lo) return std::nan("");
  double h;
  // Adding 6 before the remainder keeps a red that leans to blue positive: (255, 0, 51) gives
  // -0.2, then 5.8, so 348 degrees.
  if (hi == r) h = std::fmod((g - b) / (hi - lo) + 6.0, 6.0);
  else if (hi == g) h = (b - r) / (hi - lo) + 2.0;
  else h = (r - g) / (hi - lo) + 4.0;
  return h * 60.0;
}

TEST(ContrastRatio, MatchesTheKnownExtremes) {
  // White over black is (1 + 0.05) / (0 + 0.05) = 21, and swapping the arguments must not change
  // it.
  EXPECT_NEAR(contrastRatio(Color(0, 0, 0), Color(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Color(255, 255, 255), Color(0, 0, 0)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Color(119, 119, 119), Color(255, 255, 255)), 4.48, 0.01);
  // Black at alpha 200 lets 55/255 of the white through, hence 55 per channel.
  EXPECT_EQ(compositeOver(Color(0, 0, 0, 200), Color(255, 255, 255)), Color(55, 55, 55));
}

struct LegibleCase {
  // Becomes part of the gtest name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  Color color, backdrop;
  bool unchanged; // reads already
};

class Legible : public ::testing::TestWithParam<LegibleCase> {};

TEST_P(Legible, ReadsKeepsItsHueAndMovesNoFurtherThanNeeded) {
  const LegibleCase& c = GetParam();
  const Color out = legibleColor(c.color, c.backdrop, 3.0);
  EXPECT_GE(contrastRatio(compositeOver(out, c.backdrop), c.backdrop), 3.0) << out;
  EXPECT_EQ(out[3], c.color[3] == 0 ? 0 : out[3]);
  if (c.unchanged) {
    // Exact equality, alpha included. The return matters: with nothing moved, the halfway colour
    // below would still read and fail its check.
    EXPECT_EQ(out, c.color);
    return;
  }
  EXPECT_NE(out, c.color);
  const double before = hueOf(c.color), after = hueOf(out);
  if (!std::isnan(before)) EXPECT_NEAR(after, before, 4.0) << out;
  // Smallest move: halfway back towards the original does not read any more.
  const Color half((out[0] + c.color[0]) / 2, (out[1] + c.color[1]) / 2, (out[2] + c.color[2]) / 2, out[3]);
  EXPECT_LT(contrastRatio(compositeOver(half, c.backdrop), c.backdrop), 3.0) << half;
}

// Even black reaches only about 1.8 against this grey, so dark colours have to become lighter to
// reach 3.
const Color disc(55, 55, 55);
INSTANTIATE_TEST_SUITE_P(
    Colours, Legible,
    ::testing::Values(LegibleCase{"blackOnDisc", Color(0, 0, 0), disc, false},
                      LegibleCase{"whiteOnDisc", Color(255, 255, 255), disc, true},
                      LegibleCase{"yellowOnDisc", Color(255, 255, 0), disc, true},
                      LegibleCase{"darkRedOnDisc", Color(200, 30, 30), disc, false},
                      LegibleCase{"pureBlueOnDisc", Color(0, 0, 255), disc, false},
                      LegibleCase{"translucentBlackOnDisc", Color(0, 0, 0, 128), disc, false},
                      LegibleCase{"lightGreyOnWhite", Color(220, 220, 220), Color(255, 255, 255), false},
                      LegibleCase{"blackOnWhite", Color(0, 0, 0), Color(255, 255, 255), true},
                      LegibleCase{"greyOnMidGrey", Color(120, 120, 120), Color(128, 128, 128), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Legible, ATooTransparentColourBecomesOpaque) {
  // At alpha 10 even white would lift the backdrop only from 55 to about 63, so no change of
  // colour alone can reach 3.
  const Color out = legibleColor(Color(0, 0, 0, 10), Color(55, 55, 55), 3.0);
  EXPECT_EQ(out[3], 255);
  EXPECT_GE(contrastRatio(out, Color(55, 55, 55)), 3.0);
}

} // namespace
} // namespace zvr
