// Pixel-level behaviour of lines, rectangle fills and circles.

#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
using PixelSet = std::set<std::pair<int, int>>;

// Returns a set, so expected pixels can be listed in any order. Only a bitmap that started at zero
// gives a true list of what was drawn.
PixelSet LitPixels(const RasterBitmap& bmp) {
  PixelSet lit;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      if (PixelAt(bmp, x, y) != 0)
        lit.insert({x, y});
  return lit;
}

// Draws on a fresh 20 by 20 bitmap, so coordinates in the table must stay from 0 to 19 or clipping
// would remove pixels.
PixelSet AliasedLine(int x1, int y1, int x2, int y2) {
  RasterMemBitmap bmp(20, 20);
  RasterLine(&bmp, x1, y1, x2, y2, kWhite, 1.0f, kRasterBlendCopy, false);
  return LitPixels(bmp);
}

} // namespace

TEST(RasterLine, AliasedLinesLightTheNearestPixelOfEveryStepBothEndsIncluded) {
  // The pixel is chosen per step of the longer axis. For (0, 0) to (4, 1) the height at x = 2 is
  // exactly 0.5 and goes to row 0, while 0.75 at x = 3 goes to row 1. With the negative slope, row
  // 1 falls at x = 4.5 and lights 4: halves go to the smaller coordinate whichever way the line
  // leans.
  const struct {
    const char* what;
    int x1, y1, x2, y2;
    PixelSet expected;
  } cases[] = {
      {"single point", 4, 5, 4, 5, {{4, 5}}},
      {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"vertical, drawn upwards", 1, 4, 1, 1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow: halves round down", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"steep, negative slope",
       5,
       0,
       2,
       6,
       {{5, 0}, {4, 1}, {4, 2}, {3, 3}, {3, 4}, {2, 5}, {2, 6}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AliasedLine(c.x1, c.y1, c.x2, c.y2), c.expected) << c.what;
}

TEST(RasterLine, DirectionDoesNotChangeThePixels) {
  const struct {
    int x1, y1, x2, y2;
  } lines[] = {{0, 0, 19, 7}, {3, 18, 11, 0}, {0, 10, 19, 13}, {17, 2, 2, 9}, {5, 5, 9, 19}};
  // Swapping the ends reverses the stepping, so rounding of halves and any accumulated error must
  // not depend on which end comes first.
  for (const bool aa : {false, true})
    for (const auto& l : lines) {
      RasterMemBitmap forward(20, 20), backward(20, 20);
      RasterLine(&forward, l.x1, l.y1, l.x2, l.y2, kWhite, 1.0f, kRasterBlendCopy, aa);
      RasterLine(&backward, l.x2, l.y2, l.x1, l.y1, kWhite, 1.0f, kRasterBlendCopy, aa);
      // The flat index works because a new RasterMemBitmap has a span equal to its width; the
      // message turns it back into x = i % 20 and y = i / 20.
      for (int i = 0; i < 400; ++i)
        ASSERT_EQ(forward.GetBits()[i], backward.GetBits()[i])
            << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2
            << (aa ? " (aa)" : "") << " differs at pixel " << i % 20 << "," << i / 20;
    }
}

// White at full weight onto transparent black in copy mode: a pixel's blue channel is its
// weight. Each step of a Wu line shares exactly the full weight between two pixels, whose
// weighted position lies on the ideal line.
TEST(RasterLine, AntiAliasedCoverageSumsToOnePerStepAndCentresOnTheLine) {
  const struct {
    int x1, y1, x2, y2;
  } lines[] = {{0, 2, 39, 17}, {1, 30, 38, 5}, {3, 0, 12, 39}, {0, 0, 39, 39}, {0, 20, 39, 20}};
  for (const auto& l : lines) {
    RasterMemBitmap bmp(40, 40);
    RasterLine(&bmp, l.x1, l.y1, l.x2, l.y2, kWhite, 1.0f, kRasterBlendCopy, true);
    // The longer axis is called a and the other b, so one loop checks both shallow and steep
    // lines. The line from (3, 0) to (12, 39) is steep: a runs over y and b over x.
    const bool steep = std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1);
    const int a1 = steep ? l.y1 : l.x1, a2 = steep ? l.y2 : l.x2;
    const int b1 = steep ? l.x1 : l.y1, b2 = steep ? l.x2 : l.y2;
    for (int a = std::min(a1, a2); a <= std::max(a1, a2); ++a) {
      uint32_t sum = 0;
      double moment = 0;
      for (int b = 0; b < 40; ++b) {
        // Reads all 40 pixels across the step, not just the two expected, so stray light away from
        // the line spoils the sum. At step 1 of the first line the ideal row is 2.385, so row 2
        // gets 157 and row 3 gets 98, which centres at 2.384.
        const uint32_t wgt = Channel(steep ? PixelAt(bmp, b, a) : PixelAt(bmp, a, b), 0);
        sum += wgt;
        moment += double(wgt) * b;
      }
      // Stopping here on a wrong sum also protects the division by it below.
      ASSERT_EQ(sum, 255u) << "step " << a << " of line " << l.x1 << "," << l.y1 << " to " << l.x2
                           << "," << l.y2;
      // Dividing by a2 - a1 is fine for the lines listed, all of which are longer than one step; a
      // single point would need its own handling.
      const double ideal = b1 + double(a - a1) * (b2 - b1) / (a2 - a1);
      EXPECT_NEAR(moment / sum, ideal, 1.0 / 255) << "step " << a << " is off the line";
    }
  }
}

TEST(RasterFillRect, FillsExactlyItsRectangle) {
  RasterMemBitmap bmp(10, 8);
  // The arguments are position, then size: columns 2 to 5 and rows 3 to 4, eight pixels in all.
  RasterFillRect(&bmp, 2, 3, 4, 2, kWhite, 1.0f, kRasterBlendCopy);
  PixelSet expected;
  for (int y = 3; y < 5; ++y)
    for (int x = 2; x < 6; ++x)
      expected.insert({x, y});
  EXPECT_EQ(LitPixels(bmp), expected);
  // Drawn on the same bitmap at column 0, outside the first rectangle, so even one column lit by
  // mistake changes the set.
  RasterFillRect(&bmp, 0, 0, 0, 8, kWhite, 1.0f, kRasterBlendCopy);
  EXPECT_EQ(LitPixels(bmp), expected) << "a zero-width fill drew";
}

TEST(RasterFillCircle, AliasedCircleHoldsThePixelCentresWithinTheRadius) {
  // A radius of 0 still lights the pixel whose centre is exactly the circle's centre, because the
  // limit is inclusive.
  const struct {
    float cx, cy, r;
  } circles[] = {{10, 10, 5}, {10.5f, 9.25f, 3.7f}, {10, 10, 0}, {4, 15, 6.5f}};
  for (const auto& c : circles) {
    RasterMemBitmap bmp(24, 24);
    RasterFillCircle(&bmp, c.cx, c.cy, c.r, kWhite, 1.0f, kRasterBlendCopy, false);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        // Compares squares, which avoids a root and keeps exact cases exact: for the circle at
        // (10, 10) with radius 5, pixel (13, 14) has 9 + 16 = 25 and is lit.
        const double d2 = (x - c.cx) * (x - c.cx) + (y - c.cy) * (y - c.cy);
        ASSERT_EQ(PixelAt(bmp, x, y) != 0, d2 <= double(c.r) * c.r)
            << "pixel " << x << "," << y << " of circle " << c.cx << "," << c.cy << " r " << c.r;
      }
  }
}

TEST(RasterFillCircle, AntiAliasedEdgeIsPartialAndTheAreaIsRight) {
  const struct {
    float cx, cy, r;
  } circles[] = {{19.5f, 20, 2},     {20, 20, 2},  {19.5f, 20, 6},        {20, 19, 0.8f},
                 {19.5f, 20, 12.5f}, {20, 20, 14}, {19.25f, 20.75f, 9.6f}};
  for (const auto& c : circles) {
    RasterMemBitmap bmp(40, 40);
    RasterFillCircle(&bmp, c.cx, c.cy, c.r, kWhite, 1.0f, kRasterBlendCopy, true);
    double area = 0;
    int partial = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t wgt = Channel(PixelAt(bmp, x, y), 0);
        const double d = std::hypot(x - c.cx, y - c.cy);
        area += wgt / 255.0;
        partial += wgt > 0 && wgt < 255;
        // Coverage falls from 1 to 0 across a band one pixel wide, centred on the radius. For
        // radius 2 around (20, 20), pixel (22, 20) is at distance 2, so it gets 0.5 * 255, rounded
        // to 128. The comparison allows one unit for rounding.
        const int expected = int(std::lround(std::clamp(c.r + 0.5 - d, 0.0, 1.0) * 255));
        ASSERT_NEAR(int(wgt), expected, 1)
            << "pixel " << x << "," << y << " of circle " << c.cx << "," << c.cy << " r " << c.r;
      }
    // The tolerance is 2 percent plus half a pixel; the fixed part matters for small circles, as
    // at radius 0.8 the area is only about 2 pixels.
    EXPECT_NEAR(area, M_PI * c.r * c.r, 0.02 * M_PI * c.r * c.r + 0.5) << "area, r " << c.r;
    EXPECT_GT(partial, 0) << "no soft edge at radius " << c.r;
  }
}

TEST(RasterFillCircle, BlendsWithAlphaAndColourAlpha) {
  auto bmp = FilledBitmap(9, 9, 0xFF000000);
  RasterFillCircle(bmp.get(), 4, 4, 3, 0x80FFFFFF, 0.5f, kRasterBlendAlpha, false);
  // The weight is 128 * 0.5 = 64, so white over black leaves 0x40 in each colour while the
  // destination's alpha stays 0xFF. Pixel (0, 0), about 5.7 from the centre, is outside radius 3
  // and keeps its value.
  EXPECT_EQ(PixelAt(*bmp, 4, 4), 0xFF404040u) << "weight 0.5 x 0x80 over black";
  EXPECT_EQ(PixelAt(*bmp, 0, 0), 0xFF000000u);
}
