// The mixing rules of RasterDraw.h, checked through blits and fills.

#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Puts v in all three colour channels, so one number describes the expected mix: Grey(255, 128) is
// 0xFF808080.
uint32_t Grey(uint32_t alpha, uint32_t v) {
  return alpha << 24 | v << 16 | v << 8 | v;
}

// Floating-point reference for one channel, with w from 0 to 255. The divisor 255 is odd and the
// numerator whole, so the quotient never ends in exactly one half and the rule for ties cannot
// affect the result.
uint32_t RoundedMix(uint32_t s, uint32_t d, uint32_t w) {
  return uint32_t(std::lround((s * w + d * (255.0 - w)) / 255.0));
}

// Both bitmaps are one pixel, so the value returned is the mix itself, with no clipping or
// neighbours involved. New bitmaps are made on each call, which lets a caller repeat it and get
// the same answer.
uint32_t BlitOnePixel(uint32_t src, uint32_t dst, float alpha, int mode) {
  auto s = FilledBitmap(1, 1, src);
  auto d = FilledBitmap(1, 1, dst);
  RasterBlit(d.get(), s.get(), 0, 0, 0, 0, 1, 1, alpha, mode);
  return PixelAt(*d, 0, 0);
}

// The counterpart of BlitOnePixel for primitives: the colour takes the place of the source pixel,
// so both paths can be held to the same weights.
uint32_t FillOnePixel(uint32_t colour, uint32_t dst, float alpha, int mode) {
  auto d = FilledBitmap(1, 1, dst);
  RasterFillRect(d.get(), 0, 0, 1, 1, colour, alpha, mode);
  return PixelAt(*d, 0, 0);
}

} // namespace

// Every source value against every destination value, each channel on its own: the kit's
// division-free rounding must agree with round((s w + d (255 - w)) / 255) everywhere.
TEST(RasterBlend, ConstantAlphaMixRoundsToNearestForEveryChannelValue) {
  // The row number is the source value and the column number the destination value, so a single
  // 256 by 256 blit covers all 65,536 pairs for a weight.
  RasterMemBitmap src(256, 256), dst(256, 256);
  // The weights 0 and 255 are absent because drawing nothing and copying exactly are checked with
  // single pixels in the next test.
  for (const uint32_t w : {1u, 2u, 64u, 127u, 128u, 200u, 254u}) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // Blue carries the value, green its complement, red a shifted copy, alpha stays apart.
        src.GetBits()[y * 256 + x] = uint32_t(y) << 24 | uint32_t(y) << 16 | (255u - y) << 8 | y;
        // Adding 77 to red gives it other pairs than blue, so a mix that swapped or shared
        // channels would not match; at x = 200 red is 277 & 255 = 21.
        dst.GetBits()[y * 256 + x] =
            uint32_t(x) << 24 | uint32_t((x + 77) & 255) << 16 | (255u - x) << 8 | x;
      }
    // The blit takes a float, so it has to turn w / 255 back into exactly w; a weight one off
    // would fail the comparisons below.
    RasterBlit(&dst, &src, 0, 0, 0, 0, 256, 256, float(w) / 255.0f, kRasterBlendCopy);
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t d = 0; d < 256; ++d) {
        const uint32_t out = PixelAt(dst, int(d), int(s));
        ASSERT_EQ(Channel(out, 0), RoundedMix(s, d, w)) << "s " << s << " d " << d << " w " << w;
        ASSERT_EQ(Channel(out, 8), RoundedMix(255 - s, 255 - d, w)) << "green, w " << w;
        ASSERT_EQ(Channel(out, 16), RoundedMix(s, (d + 77) & 255, w)) << "red, w " << w;
        ASSERT_EQ(Channel(out, 24), RoundedMix(s, d, w)) << "copy mode mixes alpha too";
      }
  }
}

TEST(RasterBlend, ModesAndAlphaGiveTheDocumentedPixels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The constant alpha becomes a weight out of 255 by rounding: 0.5 gives 127.5, hence 128, and
  // 0.25 gives 63.75, hence 64. In alpha mode the source's alpha byte scales it further, so 0x80
  // at 0.5 weighs 64. Over a zero destination, white with alpha 200 leaves 200 in each colour
  // channel and 200 in alpha.
  const struct {
    const char* what;
    uint32_t src, dst;
    float alpha;
    int mode;
    uint32_t expected;
  } cases[] = {
      {"plain copy is exact, alpha byte included", 0x12345678, 0xFFFFFFFF, 1.0f, kRasterBlendCopy,
       0x12345678},
      {"alpha 0 leaves the destination", 0xFFFFFFFF, 0xFF102030, 0.0f, kRasterBlendCopy,
       0xFF102030},
      {"NaN alpha draws nothing", 0xFFFFFFFF, 0xFF102030, nan, kRasterBlendAlpha, 0xFF102030},
      {"negative alpha draws nothing", 0xFFFFFFFF, 0xFF102030, -3.0f, kRasterBlendCopy, 0xFF102030},
      {"alpha above 1 counts as 1", 0xFF804020, 0xFF000000, 7.0f, kRasterBlendCopy, 0xFF804020},
      {"half alpha, white over black", 0xFFFFFFFF, 0xFF000000, 0.5f, kRasterBlendCopy,
       Grey(255, 128)},
      {"per-pixel alpha: half-transparent white over opaque black stays opaque", Grey(128, 255),
       0xFF000000, 1.0f, kRasterBlendAlpha, Grey(255, 128)},
      {"per-pixel alpha times constant alpha", Grey(255, 255), 0xFF000000, 0.25f, kRasterBlendAlpha,
       Grey(255, 64)},
      {"0x80 source at alpha 0.5 weighs 64", Grey(128, 255), Grey(255, 0), 0.5f, kRasterBlendAlpha,
       Grey(255, 64)},
      {"transparent source pixel leaves the destination", 0x00FFFFFF, 0xFF102030, 1.0f,
       kRasterBlendAlpha, 0xFF102030},
      {"over a transparent destination alpha becomes the weight", Grey(200, 255), 0x00000000, 1.0f,
       kRasterBlendAlpha, Grey(200, 200)},
      {"other mode bits are ignored", 0x12345678, 0xFFFFFFFF, 1.0f, 0x3, 0x12345678},
  };
  // The message runs the blit a second time, but only for a case that failed, since the streamed
  // part is not evaluated otherwise.
  for (const auto& c : cases)
    EXPECT_EQ(BlitOnePixel(c.src, c.dst, c.alpha, c.mode), c.expected)
        << c.what << std::hex << ": got 0x" << BlitOnePixel(c.src, c.dst, c.alpha, c.mode);
}

TEST(RasterBlend, PrimitivesWeighByTheColourAlphaOnlyInAlphaMode) {
  // The alpha byte 0x40 is stored like any other channel here, replacing the destination's 0xFF;
  // the alpha mode cases below keep 0xFF instead.
  EXPECT_EQ(FillOnePixel(Grey(0x40, 255), 0xFF000000, 1.0f, kRasterBlendCopy), Grey(0x40, 255))
      << "copy mode writes the colour as it is";
  EXPECT_EQ(FillOnePixel(Grey(0x80, 255), 0xFF000000, 1.0f, kRasterBlendAlpha), Grey(255, 128))
      << "alpha mode weighs the colour by its alpha and keeps the destination opaque";
  // The two alphas multiply: 128 x 0.5 is a weight of 64, and white over black at that weight
  // leaves 64.
  EXPECT_EQ(FillOnePixel(Grey(0x80, 255), 0xFF000000, 0.5f, kRasterBlendAlpha), Grey(255, 64));
  EXPECT_EQ(FillOnePixel(Grey(0x00, 255), 0xFF000000, 1.0f, kRasterBlendAlpha), 0xFF000000u)
      << "a transparent colour draws nothing in alpha mode";
}
