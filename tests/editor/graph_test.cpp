// Where the response graph and its legend put their marks, read from the pixels of an off-screen
// rendering at full scale and held against positions this test computes from the graph's
// formulas itself: the frequency grid, the levels, a known band's curve, the handles kept inside
// the graph, the bypass sign, the legend's rows.

#include "raster/RasterBitmap.h"
#include "tests/editor/GraphScene.h"

#include "plugin/editor/GraphGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kEQ = 0xFF59958E, kFR = 0xFF704455, kSum = 0xFFA4A88A, kTarget = 0xFF8C8C8C;
constexpr uint32_t kRim = 0xFF646464, kFace = 0xFF1F1F1F, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

uint32_t Pixel(const RasterBitmap& bitmap, int x, int y) {
  return bitmap.GetBits()[size_t(y) * bitmap.GetRowSpan() + size_t(x)];
}

int Luma(uint32_t pixel) {
  return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

// The graph's axis: point i of 800 at 10^(1.3 × 2^(log2(4.3 / 1.3) × sqrt(i / 800))) Hz.
double PointFrequency(int i) {
  return std::pow(10.0, 1.3 * std::pow(2.0, std::log2(4.3 / 1.3) * std::sqrt(i / 800.0)));
}

// A level's y on the 640-unit graph, 13.3 units per dB.
double LevelY(double dB) {
  return 320.0 - dB * 13.3;
}

// |H(e^jw)| in dB of a designed band, on the unit circle.
double BandDb(const BandFilter& band, double frequency) {
  const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * frequency / band.sampleRate);
  return 20.0 * std::log10(std::abs(band.b0 + band.b1 * z + band.b2 * z * z) /
                           std::abs(band.a0 + band.a1 * z + band.a2 * z * z));
}

// Whether trunc lands the same way for the test's and the graph's rounding of value.
bool ClearOfBoundary(double value) {
  return std::abs(value - std::round(value)) > 1e-6;
}

TEST(ResponseGraph, LevelLinesAndFrequencyGrid) {
  GraphScene scene;
  const RasterBitmap& bitmap = scene.Render();

  // Level lines at -12, +12 and 0 dB: trunc(320 ∓ 159.6).
  std::set<int> levelRows;
  for (double dB : {-12.0, 12.0, 0.0})
    levelRows.insert(int(LevelY(dB)));
  EXPECT_EQ(levelRows, (std::set<int>{160, 320, 479}));
  for (int y = 100; y < 600; ++y)
    EXPECT_EQ(Pixel(bitmap, 700, y) != kGraphBackground, levelRows.count(y) == 1) << "row " << y;
  EXPECT_LT(Luma(Pixel(bitmap, 700, 320)), Luma(kGraphBackground));

  // Grid lines where a point's frequency matches the next label's to a tenth of a hertz.
  const double labels[] = {19.9526, 49.9671, 100.245, 199.558, 498.756,
                           1000.41, 1993.25, 4989.23, 9985.78, 19952.6};
  std::set<int> columns;
  for (int i = 0, k = 0; i < 800; ++i) {
    if (k < 10 && int(10.0 * PointFrequency(i)) == int(10.0 * labels[k])) {
      columns.insert(2 * i);
      ++k;
    }
  }
  EXPECT_EQ(columns, (std::set<int>{0, 80, 208, 364, 596, 782, 970, 1222, 1412}))
      << "nine lines, 20 Hz to 10 kHz; the 20 kHz entry is never reached";
  std::set<int> drawn;
  for (int x = 0; x < kGraphW; ++x)
    if (Luma(Pixel(bitmap, x, 250)) < Luma(kGraphBackground))
      drawn.insert(x);
  EXPECT_EQ(drawn, columns) << "row 250 shows the grid lines and nothing else";
  for (int x : columns) {
    // The label box (x, 617, x + 45, 640) darkens even where its text does not reach.
    EXPECT_LT(Luma(Pixel(bitmap, x + 43, 619)), Luma(kGraphBackground)) << "label box at " << x;
    EXPECT_EQ(Pixel(bitmap, x + 46, 619), kGraphBackground) << "label box at " << x;
  }
}

TEST(ResponseGraph, CurvesLieAtTheirLevels) {
  const BandFilter peak = DesignedBand(kPeaking, 1000.0, 12.0, 1.0);
  std::vector<double> response(800);
  for (int i = 0; i < 800; ++i)
    response[size_t(i)] = (i % 50) * 0.2 - 5.0;
  const double target = 3.0;

  const struct {
    const char* curve;
    bool eq, fr, sum;
    uint32_t colour;
  } curves[] = {{"EQ", true, false, false, kEQ},
                {"FR", false, true, false, kFR},
                {"FR+EQ", false, false, true, kSum}};
  for (const auto& c : curves) {
    GraphScene scene;
    scene.SetBand(4, kPeaking, 1000.0, 12.0, 1.0);
    // Switched off, a band adds nothing whatever its settings.
    scene.SetBand(1, kPeaking, 100.0, 20.0, 2.0, false);
    for (int i = 0; i < 800; ++i)
      scene.response[i].Set(response[size_t(i)]);
    scene.target.Set(target);
    scene.ShowViews(c.eq, c.fr, c.sum, false);
    const RasterBitmap& bitmap = scene.Render();
    int checked = 0;
    // Away from the handle of band 5 (around x = 782, y = 160).
    for (int i : {1, 37, 100, 250, 330, 360, 420, 450, 520, 600, 700, 799}) {
      const double eq = BandDb(peak, PointFrequency(i));
      const double fr = response[size_t(i)] - target;
      const double y = LevelY(c.eq ? eq : c.fr ? fr : fr + eq);
      if (!ClearOfBoundary(y))
        continue;
      ++checked;
      EXPECT_EQ(Pixel(bitmap, 2 * i, int(y)), c.colour) << c.curve << " at point " << i;
      EXPECT_NE(Pixel(bitmap, 2 * i, int(y) + 4), c.colour) << c.curve << " at point " << i;
    }
    EXPECT_GE(checked, 10) << c.curve;
  }

  // With every band on at 0 dB the EQ curve lies on the 0 dB line.
  GraphScene flat;
  for (int b = 0; b < kNumBands; ++b)
    flat.SetBand(b, b == 0 ? kLowShelf : b == 11 ? kHighShelf : kPeaking, 0.0, 0.0, 0.71);
  flat.ShowViews(true, false, false, false);
  const RasterBitmap& bitmap = flat.Render();
  for (int x = 2; x < kGraphW; x += 2)
    ASSERT_EQ(Pixel(bitmap, x, 320), kEQ) << "x " << x;
}

TEST(ResponseGraph, SegmentsToPointsBelowTheGraphAreSkippedAndAboveAreClipped) {
  GraphScene scene;
  scene.response[500].Set(-40.0); // y = 852
  scene.response[501].Set(-40.0);
  scene.response[300].Set(40.0); // y = -212
  scene.ShowViews(false, true, false, false);
  const RasterBitmap& bitmap = scene.Render();
  // 499 → 500 and 500 → 501 end below the bottom: nothing is drawn down there left of the
  // segment 501 → 502, which leaves from below and is drawn.
  for (int y = 500; y < 610; ++y)
    for (int x = 985; x < 1000; ++x)
      ASSERT_EQ(Pixel(bitmap, x, y), kGraphBackground) << x << ", " << y;
  bool leaving = false;
  for (int x = 1000; x < 1006; ++x)
    leaving = leaving || Pixel(bitmap, x, 600) != kGraphBackground;
  EXPECT_TRUE(leaving) << "the segment from the low point back up";
  // Up to and down from the high point, cut at the top edge.
  int top = 0;
  for (int x = 590; x < 610; ++x)
    top += Pixel(bitmap, x, 0) != kGraphBackground;
  EXPECT_GE(top, 4) << "the segments to and from the high point reach the top row";
  EXPECT_EQ(Pixel(bitmap, 700, 0), kGraphBackground);
}

TEST(ResponseGraph, LevelsThatAreNoNumberOrHugeAreDrawnAsFarAway) {
  // A response file may hold "nan", "inf" or 1e300, which the reader passes on as numbers.
  GraphScene scene;
  const double levels[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300};
  for (int n = 0; n < 5; ++n)
    scene.response[100 + 20 * n].Set(levels[n]);
  scene.ShowViews(true, true, true, false);
  const RasterBitmap& bitmap = scene.Render();
  // Far above: the segments to it reach the top; no number or far below: skipped, so the column
  // just before the point stays clear down there.
  const bool toTop[] = {false, true, false, true, false};
  for (int n = 0; n < 5; ++n) {
    const int x = 2 * (100 + 20 * n) - 1;
    EXPECT_EQ(Pixel(bitmap, x, 0) != kGraphBackground, toTop[n]) << "level " << levels[n];
    EXPECT_EQ(Pixel(bitmap, x, 560), kGraphBackground) << "level " << levels[n];
  }
}

// A handle sits at its point and gain, but whole inside the graph at its edges (20 Hz, 20 kHz,
// +-24 dB) and right of the level labels it would cover.
TEST(ResponseGraph, HandlesSitAtTheirPointAndGainWholeInsideTheGraph) {
  const struct {
    int band, point;
    double gain;
    bool on;
    float cx, cy; // the test's own reading of the rule
  } cases[] = {
      {0, 60, 6.0, true, 120.0f, 240.2f},     {1, 150, 24.0, true, 300.0f, 15.0f},
      {2, 230, 23.7, true, 460.0f, 15.0f},    {3, 330, -24.0, true, 660.0f, 625.0f},
      {4, 450, -23.8, true, 900.0f, 625.0f},  {5, 540, -23.9, true, 1080.0f, 625.0f},
      {6, 660, -6.0, false, 1320.0f, 399.8f}, {8, 0, 0.0, true, 51.0f, 320.0f}, // right of " 0"
      {9, 5, 12.0, true, 51.0f, 160.4f},                                        // right of "+12"
      {10, 5, -24.0, true, 15.0f, 625.0f},    {11, 800, 3.0, true, 1585.0f, 280.1f},
  };
  GraphScene scene;
  for (const auto& c : cases) {
    // Halfway between the point and the next, so the handle belongs to the point.
    const double f = std::sqrt(PointFrequency(c.point) * PointFrequency(c.point + 1));
    scene.SetBand(c.band, kPeaking, f, c.gain, 1.0, c.on);
  }
  // Exactly on a point's frequency: no handle.
  scene.SetBand(7, kPeaking, GraphFrequency(760, kGraphPoints), 0.0, 1.0);
  const RasterBitmap& bitmap = scene.Render();
  for (const auto& c : cases) {
    SCOPED_TRACE("band " + std::to_string(c.band + 1));
    const int x = int(std::lround(c.cx)), y = int(std::lround(c.cy));
    const uint32_t rim = Pixel(bitmap, x - 13, y), face = Pixel(bitmap, x - 9, y - 5);
    if (c.on) {
      EXPECT_EQ(rim, kRim) << "rim";
      EXPECT_EQ(Pixel(bitmap, x + 13, y), kRim) << "rim";
      EXPECT_EQ(face, kFace) << "face";
      if (c.cy == float(y)) {
        EXPECT_EQ(Pixel(bitmap, x, y - 13), kRim) << "rim, top";
        EXPECT_EQ(Pixel(bitmap, x, y + 13), kRim) << "rim, bottom";
      }
    } else {
      // Half-transparent: between the background and the rim's grey.
      EXPECT_GT(Luma(rim), Luma(kGraphBackground));
      EXPECT_LT(Luma(rim), Luma(kRim));
    }
    if (x - 16 >= 0) {
      EXPECT_NE(Pixel(bitmap, x - 16, y), kRim) << "radius";
    }
    if (x + 16 < bitmap.GetWidth()) {
      EXPECT_NE(Pixel(bitmap, x + 16, y), kRim) << "radius";
    }
  }
  // The level labels stay readable: their boxes are as a graph without handles draws them.
  GraphScene bare;
  const RasterBitmap& plain = bare.Render();
  for (const GraphLevelLine& line : kGraphLevelLines) {
    const IRECT box = GraphLevelLabelBox(line.dB, 0, kGraphH);
    for (int y = box.T; y < box.B; ++y)
      for (int x = box.L; x < box.R; ++x)
        ASSERT_EQ(Pixel(bitmap, x, y), Pixel(plain, x, y))
            << "a handle over " << line.label << " at " << x << ", " << y;
  }
  for (int y = 300; y < 340; ++y)
    for (int x = 1500; x < 1540; ++x)
      ASSERT_NE(Pixel(bitmap, x, y), kRim) << "a handle for band 8 at " << x << ", " << y;
}

TEST(ResponseGraph, BypassSignOverTheCurves) {
  GraphScene scene;
  scene.ShowViews(true, false, false, false);
  for (int b = 0; b < kNumBands; ++b)
    scene.SetBand(b, kPeaking, 0.0, 0.0, 0.71);
  scene.bypass.Set(1);
  const RasterBitmap& bitmap = scene.Render();
  // Box (w/4, 0.3h, 3w/4, 0.7h) = (400, 192, 1200, 448); plate insets 200 and 76.
  const int L = 400, T = 192, R = 1200, B = 448;
  EXPECT_EQ(Pixel(bitmap, L + 45, T + 128), kWhite) << "left bar";
  EXPECT_EQ(Pixel(bitmap, R - 45, T + 128), kWhite) << "right bar";
  EXPECT_EQ(Pixel(bitmap, 800, T + 15), kWhite) << "top bar";
  EXPECT_EQ(Pixel(bitmap, 800, B - 15), kWhite) << "bottom bar";
  EXPECT_EQ(Pixel(bitmap, R + 6, B + 6), kBlack) << "shadow, 12 down and right";
  EXPECT_EQ(Pixel(bitmap, L + 6, B + 6), kGraphBackground) << "no shadow left of the box";
  EXPECT_EQ(Pixel(bitmap, R + 6, T + 6), kGraphBackground) << "no shadow above the box";
  for (int x = L + 200; x < R - 200; ++x)
    ASSERT_EQ(Pixel(bitmap, x, T + 76 + 4), kWhite) << "plate above its text, x " << x;
  int text = 0;
  for (int y = T + 90; y < B - 76; ++y)
    for (int x = L + 200; x < R - 200; ++x)
      text += Pixel(bitmap, x, y) == kBlack;
  EXPECT_GT(text, 5000) << "\"BYPASSED\" in black on the plate";

  // Hatching: 45-degree lines x + y = (L + 20) + (T + 20) + 100 n, 33 units wide across x. Row 250
  // between the side bars crosses those of n = 1 to 6 in full.
  std::vector<int> expected, found;
  for (int c = L + 20 + T + 20 + 100; c <= R - 20 + B - 20; c += 100)
    if (c - 250 - 16 > L + 90 && c - 250 + 16 < R - 90)
      expected.push_back(c - 250);
  int from = L + 90;
  while (Pixel(bitmap, from, 250) == kWhite)
    ++from; // the first line runs into the left bar
  for (int x = from, start = -1; x < R - 90; ++x) {
    const bool white = Pixel(bitmap, x, 250) == kWhite;
    if (white && start < 0)
      start = x;
    if (!white && start >= 0) {
      EXPECT_EQ(x - start, 33) << "a hatch line's width at " << start;
      found.push_back((start + x - 1) / 2);
      start = -1;
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(expected.size(), 6u);
  // The shadow's line shows right of each white one; the curve shows in the gaps.
  for (int x : expected)
    EXPECT_EQ(Pixel(bitmap, x + 20, 250), kBlack) << "shadow of the line at " << x;
  EXPECT_EQ(Pixel(bitmap, 566, 320), kEQ) << "the curve beneath the sign";
  EXPECT_EQ(Pixel(bitmap, 100, 320), kEQ) << "the curve beside the sign";
}

TEST(GraphLegend, RowsBesideTheViewSwitches) {
  GraphScene scene;
  const RasterBitmap& bitmap = scene.Render();
  const uint32_t colours[] = {kEQ, kSum, kFR, kTarget};
  for (int r = 0; r < 4; ++r) {
    const int top = 24 + 48 * r, y = top + 12;
    EXPECT_EQ(Pixel(bitmap, 1355, y), kGraphBackground) << "row " << r;
    EXPECT_EQ(Pixel(bitmap, 1356, y), colours[r]) << "row " << r;
    EXPECT_EQ(Pixel(bitmap, 1438, y), r == 3 ? kGraphBackground : colours[r]) << "row " << r;
    EXPECT_EQ(Pixel(bitmap, 1439, y), kGraphBackground) << "row " << r;
    if (r == 3) {
      // Dashes of 6 units every 12.
      EXPECT_EQ(Pixel(bitmap, 1368 + 3, y), kTarget);
      EXPECT_EQ(Pixel(bitmap, 1368 + 9, y), kGraphBackground);
    } else {
      EXPECT_EQ(Pixel(bitmap, 1397, y + 1), colours[r]) << "three units thick";
      EXPECT_EQ(Pixel(bitmap, 1397, y + 3), kGraphBackground) << "three units thick";
    }
    int firstText = -1;
    for (int x = 1439; x < kGraphW && firstText < 0; ++x)
      for (int ty = top; ty < top + 24; ++ty)
        if (Luma(Pixel(bitmap, x, ty)) > Luma(kGraphBackground) + 200)
          firstText = x;
    EXPECT_GE(firstText, 1464) << "row " << r << ": the text column starts 108 right";
    EXPECT_LE(firstText, 1470) << "row " << r;
  }
}

} // namespace
