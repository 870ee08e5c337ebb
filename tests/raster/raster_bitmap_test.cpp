/*
 * Checks how the bitmap classes size, keep and expose their pixel storage: which sizes leave null
 * bits, what the row span is, and when contents are cleared. Each test builds its own bitmaps, so
 * nothing passes between tests, but inside a test the order of Resize calls matters, because a
 * later size is judged against the storage an earlier one left. Pixels are read back through
 * PixelAt, and drawing calls serve to dirty storage, to probe an empty bitmap or to show which
 * words a bitmap covers.
 */
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

TEST(RasterMemBitmap, StartsTransparentBlackWithSpanEqualToWidth) {
  RasterMemBitmap bmp(7, 3);
  ASSERT_NE(bmp.GetBits(), nullptr);
  EXPECT_EQ(bmp.GetWidth(), 7);
  EXPECT_EQ(bmp.GetHeight(), 3);
  EXPECT_EQ(bmp.GetRowSpan(), 7);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(PixelAt(bmp, x, y), 0u) << "pixel " << x << "," << y << " not cleared";
}

TEST(RasterMemBitmap, RefusedSizesGiveAnEmptyBitmap) {
  // Zero and negative sides, both int extremes and one past kRasterMaxSide; 8192 x 8192 is
  // 67,108,864 pixels, or 256 MiB at four bytes each.
  const struct {
    int w, h;
  } cases[] = {{0, 0},      {0, 5},       {5, 0},       {-1, 4},
               {4, -1},     {INT_MIN, 1}, {INT_MAX, 1}, {kRasterMaxSide + 1, 1},
               {8192, 8192}};
  for (const auto& c : cases) {
    RasterMemBitmap bmp(c.w, c.h);
    EXPECT_EQ(bmp.GetBits(), nullptr) << c.w << " x " << c.h << " was allocated";
    EXPECT_EQ(bmp.GetWidth(), 0) << c.w << " x " << c.h;
    EXPECT_EQ(bmp.GetHeight(), 0) << c.w << " x " << c.h;
  }
}

TEST(RasterSysBitmap, KeepsItsStorageWhenItShrinks) {
  RasterSysBitmap bmp;
  EXPECT_EQ(bmp.GetBits(), nullptr) << "a new draw bitmap is 0 by 0";
  ASSERT_TRUE(bmp.Resize(1600, 1054));
  uint32_t* storage = bmp.GetBits();
  // White makes stale pixels recognizable: had the next Resize changed only the dimensions, pixel
  // (799, 526) would still read 0xFFFFFFFF.
  RasterClear(&bmp, 0xFFFFFFFF);

  ASSERT_TRUE(bmp.Resize(800, 527));
  EXPECT_EQ(bmp.GetBits(), storage) << "shrinking reallocated";
  EXPECT_EQ(bmp.GetRowSpan(), 1600) << "rows must keep the storage's span";
  EXPECT_EQ(bmp.GetWidth(), 800);
  EXPECT_EQ(bmp.GetHeight(), 527);
  EXPECT_EQ(PixelAt(bmp, 799, 526), 0u) << "the new visible area is cleared";

  ASSERT_TRUE(bmp.Resize(1600, 1054));
  EXPECT_EQ(bmp.GetBits(), storage) << "growing back within the storage reallocated";
  // 16,010 pixels would fit the storage by count, but a row of 1601 does not fit a span of 1600,
  // so the span has to change.
  ASSERT_TRUE(bmp.Resize(1601, 10));
  EXPECT_EQ(bmp.GetRowSpan(), 1601) << "a wider bitmap needs wider rows";
}

TEST(RasterSysBitmap, RefusedSizeLeavesItEmpty) {
  RasterSysBitmap bmp(10, 10);
  EXPECT_FALSE(bmp.Resize(-1, 10));
  EXPECT_EQ(bmp.GetWidth(), 0);
  EXPECT_EQ(bmp.GetHeight(), 0);
  EXPECT_EQ(bmp.GetBits(), nullptr) << "a refused size left bits that read as a drawable size";
  EXPECT_TRUE(bmp.Resize(0, 0)) << "0 by 0 is a valid size";
  EXPECT_TRUE(bmp.Resize(4, 4));
  EXPECT_NE(bmp.GetBits(), nullptr);
}

TEST(RasterSysBitmap, EveryEmptySizeHasNoBits) {
  // The return value and the resulting state are separate: 0 by 7 is accepted and -1 by 7 is not,
  // yet both end with null bits and span 0.
  const struct {
    int w, h;
    bool accepted;
  } cases[] = {
      {0, 0, true}, {0, 7, true}, {7, 0, true}, {-1, 7, false}, {kRasterMaxSide + 1, 1, false}};
  for (const auto& c : cases) {
    RasterSysBitmap bmp(16, 16);
    ASSERT_NE(bmp.GetBits(), nullptr);
    EXPECT_EQ(bmp.Resize(c.w, c.h), c.accepted) << c.w << " x " << c.h;
    EXPECT_EQ(bmp.GetBits(), nullptr) << c.w << " x " << c.h << " kept bits while 0 by 0";
    EXPECT_EQ(bmp.GetRowSpan(), 0) << c.w << " x " << c.h;
    // The bitmap is empty here, so the fill must clip to nothing instead of using the earlier 16
    // by 16 size.
    RasterFillRect(&bmp, 0, 0, 16, 16, 0xFFFFFFFF, 1.0f, kRasterBlendCopy);
    ASSERT_TRUE(bmp.Resize(8, 8)) << "growing again from " << c.w << " x " << c.h;
    EXPECT_EQ(PixelAt(bmp, 7, 7), 0u) << "storage came back uncleared";
  }
}

TEST(RasterWrapperBitmap, DefaultIsTheEmptyPlaceholderAndOthersWrapForeignRows) {
  RasterWrapperBitmap placeholder;
  EXPECT_EQ(placeholder.GetBits(), nullptr);
  EXPECT_EQ(placeholder.GetWidth(), 0);
  EXPECT_EQ(placeholder.GetHeight(), 0);

  // With span 5 the visible words are 0 to 2 and 5 to 7; index 7 is row 1, column 2 (1 * 5 + 2).
  uint32_t pixels[2 * 5] = {};
  RasterWrapperBitmap wrapped(pixels, 3, 2, 5);
  RasterFillRect(&wrapped, 0, 0, 3, 2, 0xFF112233, 1.0f, kRasterBlendCopy);
  EXPECT_EQ(pixels[2], 0xFF112233u);
  EXPECT_EQ(pixels[3], 0u) << "the gap between width and span is not part of the bitmap";
  EXPECT_EQ(pixels[7], 0xFF112233u);

  RasterWrapperBitmap narrowSpan(pixels, 3, 2, 2);
  EXPECT_EQ(narrowSpan.GetBits(), nullptr) << "a span below the width cannot be wrapped";
}
