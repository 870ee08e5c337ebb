// Nothing is drawn outside a bitmap, whatever the coordinates, and what is clipped keeps its place.

#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The cases below use literal positions such as (35, 25) and (20, 15) chosen for this size, so
// changing it means checking what each case still touches.
constexpr int kW = 40, kH = 30;

// One named group of drawing calls, run in sequence on a single bitmap. The callables may capture
// locals of the test by reference, so they must not outlive it.
struct ClipCase {
  const char* what;
  std::function<void(RasterBitmap*)> draw;
  bool drawsInside; // whether some pixel of the bitmap must change
};

// Counts nonzero pixels, which equals the number drawn only because the bitmap starts at zero and
// the cases draw white with a positive weight.
int ChangedInside(const RasterBitmap& bmp) {
  int changed = 0;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      changed += PixelAt(bmp, x, y) != 0;
  return changed;
}

} // namespace

TEST(RasterClip, NothingIsWrittenOutsideTheBitmap) {
  // Larger than the 40 by 30 target in both directions, so the target's edges do the clipping
  // unless a case picks a source rectangle that runs past the source.
  const auto source = FilledBitmap(100, 80, kWhite);
  const RasterBitmap* src = source.get();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Checking only the outside would let a clipper that drops everything pass, so each case also
  // says whether pixels inside must change.
  const ClipCase cases[] = {
      {"blit larger than the bitmap",
       [&](RasterBitmap* b) { RasterBlit(b, src, -10, -10, 0, 0, 100, 80, 1, kRasterBlendCopy); },
       true},
      {"blit past the right and bottom edges",
       [&](RasterBitmap* b) { RasterBlit(b, src, 35, 25, 0, 0, 20, 20, 1, kRasterBlendAlpha); },
       true},
      {"blit from a source rectangle past the source",
       [&](RasterBitmap* b) { RasterBlit(b, src, 0, 0, 90, 70, 50, 50, 0.5f, kRasterBlendCopy); },
       true},
      {"blit with a negative source position",
       [&](RasterBitmap* b) { RasterBlit(b, src, 0, 0, -5, -5, 20, 20, 1, kRasterBlendCopy); },
       true},
      {"blit at huge positions",
       [&](RasterBitmap* b) {
         // Position plus size exceeds the int range here, so the far edge cannot be formed with
         // plain int addition.
         RasterBlit(b, src, INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX, 1, kRasterBlendCopy);
         // INT_MIN + INT_MAX is -1, so the rectangle ends just left of and above the bitmap.
         RasterBlit(b, src, INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, 1, kRasterBlendCopy);
         // The same sum applied to the source: the rectangle ends at -1, before the first source
         // pixel, and nothing is left to copy.
         RasterBlit(b, src, 0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, kRasterBlendCopy);
       },
       false},
      {"blit with a negative size",
       [&](RasterBitmap* b) { RasterBlit(b, src, 0, 0, 0, 0, -4, 10, 1, kRasterBlendCopy); },
       false},
      {"fill of huge extent",
       [](RasterBitmap* b) {
         // This fill ends at -1 and touches nothing; the one after it starts at -5 and covers the
         // whole bitmap, which is why the case expects pixels.
         RasterFillRect(b, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1, kRasterBlendCopy);
         RasterFillRect(b, -5, -5, INT_MAX, INT_MAX, kWhite, 1, kRasterBlendAlpha);
       },
       true},
      {"fills beside every edge",
       [](RasterBitmap* b) {
         // Extents are half-open: x -10 with width 10 covers -10 to -1, and a fill at x = kW
         // starts on the first column outside. An error of one pixel would show at either edge.
         RasterFillRect(b, -10, 0, 10, kH, kWhite, 1, kRasterBlendCopy);
         RasterFillRect(b, kW, 0, 10, kH, kWhite, 1, kRasterBlendCopy);
         RasterFillRect(b, 0, -10, kW, 10, kWhite, 1, kRasterBlendCopy);
         RasterFillRect(b, 0, kH, kW, 10, kWhite, 1, kRasterBlendCopy);
         RasterFillRect(b, INT_MAX, INT_MAX, INT_MAX, INT_MAX, kWhite, 1, kRasterBlendCopy);
       },
       false},
      {"lines crossing the bitmap from far outside",
       [](RasterBitmap* b) {
         for (const bool aa : {false, true}) {
           // The ends lie 2^32 - 1 apart on each axis, more than an int holds, so the slope and
           // the clip need wider arithmetic. Both line algorithms run, since each has its own way
           // of lighting pixels.
           RasterLine(b, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1, kRasterBlendAlpha, aa);
           RasterLine(b, INT_MIN, 15, INT_MAX, 16, kWhite, 1, kRasterBlendAlpha, aa);
           RasterLine(b, 20, INT_MAX, 21, INT_MIN, kWhite, 1, kRasterBlendAlpha, aa);
           // Both ends are outside, yet the line passes through the middle: at x = 20 it is at y =
           // -7 + 1020 * 44 / 2000, about 15.4.
           RasterLine(b, -1000, -7, 1000, 37, kWhite, 1, kRasterBlendAlpha, aa);
         }
       },
       true},
      {"lines entirely outside, along and beyond every edge",
       [](RasterBitmap* b) {
         for (const bool aa : {false, true}) {
           // Rows -1 and kH and columns -1 and kW touch the bitmap's border from outside. An
           // anti-aliased line may light two pixels a step, and neither may land inside.
           RasterLine(b, -5, -1, kW + 5, -1, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, -5, kH, kW + 5, kH, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, -1, -5, -1, kH + 5, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, kW, -5, kW, kH + 5, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, -50, 10, -10, 60, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX, kWhite, 1, kRasterBlendCopy, aa);
           RasterLine(b, INT_MAX, INT_MAX, INT_MAX, INT_MAX, kWhite, 1, kRasterBlendCopy, aa);
         }
       },
       false},
      {"circles partly outside every edge",
       [](RasterBitmap* b) {
         for (const bool aa : {false, true}) {
           RasterFillCircle(b, 0, 0, 8, kWhite, 1, kRasterBlendAlpha, aa);
           RasterFillCircle(b, kW - 0.5f, kH - 0.5f, 8, kWhite, 1, kRasterBlendAlpha, aa);
           // The rightmost point is at x = 0.1, so column 0 is just reached: its centre at row 15
           // is 7.9 from the circle's centre, within the radius of 8.
           RasterFillCircle(b, -7.9f, 15, 8, kWhite, 1, kRasterBlendAlpha, aa);
           // This one reaches up only to y = 29.9, while the last row's centres are at 29, so it
           // comes close to the edge without lighting a pixel.
           RasterFillCircle(b, 20, kH + 7.9f, 8, kWhite, 1, kRasterBlendAlpha, aa);
           // The radius covers the whole bitmap many times over, so the rows to fill must be
           // limited to the bitmap before they are walked.
           RasterFillCircle(b, 20, 15, 1e9f, kWhite, 1, kRasterBlendAlpha, aa);
         }
       },
       true},
      {"circles outside or not finite",
       [&](RasterBitmap* b) {
         for (const bool aa : {false, true}) {
           // The edge is at x = -1, and the half pixel of softening in the anti-aliased version
           // brings it only to -0.5, still short of column 0.
           RasterFillCircle(b, -9, 15, 8, kWhite, 1, kRasterBlendCopy, aa);
           // Values this large do not fit an int, and converting them is undefined in C++, so the
           // circle has to be limited or rejected while still in floating point. The same holds
           // for the NaN and infinite values below.
           RasterFillCircle(b, 1e30f, -1e30f, 1e29f, kWhite, 1, kRasterBlendCopy, aa);
           RasterFillCircle(b, nan, 15, 8, kWhite, 1, kRasterBlendCopy, aa);
           RasterFillCircle(b, 20, 15, inf, kWhite, 1, kRasterBlendCopy, aa);
           RasterFillCircle(b, 20, 15, -3, kWhite, 1, kRasterBlendCopy, aa);
         }
       },
       false},
  };
  for (const auto& c : cases) {
    // A new bitmap for every case, so the counts belong to that case alone.
    GuardedBitmap guarded(kW, kH);
    c.draw(guarded.Bitmap());
    EXPECT_EQ(guarded.TouchedOutside(), 0) << c.what << ": wrote outside the bitmap";
    EXPECT_EQ(ChangedInside(*guarded.Bitmap()) > 0, c.drawsInside) << c.what;
  }
}

TEST(RasterClip, ClippedBlitKeepsPixelsInPlace) {
  RasterMemBitmap src(16, 16);
  // Each source pixel carries its own index in the low byte, so a shift of one pixel in any
  // direction is detected. The opaque alpha keeps pixel 0 different from an untouched destination.
  for (int i = 0; i < 256; ++i)
    src.GetBits()[i] = 0xFF000000u | uint32_t(i);
  const struct {
    int dstX, dstY, srcX, srcY;
  } cases[] = {{-3, -2, 0, 0}, {5, 6, -4, -1}, {-7, 4, 2, 3}, {2, 1, 0, 0}};
  for (const auto& c : cases) {
    RasterMemBitmap dst(10, 10);
    RasterBlit(&dst, &src, c.dstX, c.dstY, c.srcX, c.srcY, 12, 12, 1.0f, kRasterBlendCopy);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // Maps a destination pixel back to its source. For the blit to (-3, -2), pixel (0, 0)
        // comes from source (3, 2), index 2 * 16 + 3 = 35. For the one to (5, 6) from (-4, -1),
        // source (0, 0) lands on (9, 7): cutting off the negative part must move the destination
        // start by the same amount.
        const int sx = x - c.dstX + c.srcX, sy = y - c.dstY + c.srcY;
        // Covered means inside both the requested 12 by 12 rectangle and the source; everything
        // else must keep the zero it started with.
        const bool covered = sx >= std::max(c.srcX, 0) && sy >= std::max(c.srcY, 0) &&
                             sx < std::min(c.srcX + 12, 16) && sy < std::min(c.srcY + 12, 16);
        const uint32_t expected = covered ? PixelAt(src, sx, sy) : 0u;
        ASSERT_EQ(PixelAt(dst, x, y), expected)
            << "pixel " << x << "," << y << " of blit to " << c.dstX << "," << c.dstY << " from "
            << c.srcX << "," << c.srcY;
      }
  }
}

// A line clipped by a small bitmap lights exactly the pixels that the same line lights in that
// window of a large one.
TEST(RasterClip, ClippedLineLightsTheSamePixelsAsTheWholeLine) {
  // A margin of 200 on each side makes the large bitmap 450 wide, and every endpoint below, once
  // shifted, falls between 0 and 449. The whole line is therefore drawn without clipping and can
  // serve as the reference.
  constexpr int kOff = 200, kSize = 50;
  const struct {
    int x1, y1, x2, y2;
  } lines[] = {{-180, -3, 230, 40}, {25, -190, 12, 240}, {-150, 170, 190, -120},
               {-199, 49, 249, 0},  {-100, 7, 150, 7},   {3, 245, 47, -195}};
  for (const bool aa : {false, true})
    for (const auto& l : lines) {
      RasterMemBitmap whole(kOff * 2 + kSize, kOff * 2 + kSize), window(kSize, kSize);
      // Shifting by a whole number of pixels keeps every fractional position, so the two drawings
      // can be compared exactly. A clipper that rounds the entry point and restarts the slope from
      // there would drift from this one.
      RasterLine(&whole, l.x1 + kOff, l.y1 + kOff, l.x2 + kOff, l.y2 + kOff, 0xFFFFFFFF, 1.0f,
                 kRasterBlendCopy, aa);
      RasterLine(&window, l.x1, l.y1, l.x2, l.y2, 0xFFFFFFFF, 1.0f, kRasterBlendCopy, aa);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          ASSERT_EQ(PixelAt(window, x, y), PixelAt(whole, x + kOff, y + kOff))
              << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2
              << (aa ? " aa" : "") << " differs at " << x << "," << y;
    }
}
