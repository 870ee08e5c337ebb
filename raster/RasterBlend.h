#pragma once
// Pixel mixing shared by the raster kit's operations; the rules are RasterDraw.h's.

#include <cmath>
#include <cstdint>

// round(x / 255) for 0 <= x <= 255 * 255, without a division.
inline uint32_t RasterDiv255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// alpha (any float) as a weight 0..255; NaN gives 0.
inline uint32_t RasterWeight(float alpha) {
  if (!(alpha > 0.0f))
    return 0;
  if (alpha >= 1.0f)
    return 255;
  return uint32_t(std::lround(alpha * 255.0f));
}

// The weight mode kRasterBlendAlpha takes from a pixel's or colour's alpha byte.
inline uint32_t RasterScaleWeight(uint32_t weight, uint32_t pixel) {
  return RasterDiv255(weight * (pixel >> 24));
}

// All four channels mixed at weight w (kRasterBlendCopy).
inline uint32_t RasterMixCopy(uint32_t src, uint32_t dst, uint32_t w) {
  const uint32_t v = 255 - w;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= RasterDiv255(s * w + d * v) << shift;
  }
  return out;
}

// Colour channels mixed at weight w, alpha composited "over" (kRasterBlendAlpha).
inline uint32_t RasterMixOver(uint32_t src, uint32_t dst, uint32_t w) {
  const uint32_t v = 255 - w;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= RasterDiv255(s * w + d * v) << shift;
  }
  return out | ((w + RasterDiv255((dst >> 24) * v)) << 24);
}

inline bool RasterUsesAlpha(int mode) {
  return (mode & 0x10000) != 0;
}

inline uint32_t RasterMix(uint32_t src, uint32_t dst, uint32_t w, int mode) {
  return RasterUsesAlpha(mode) ? RasterMixOver(src, dst, w) : RasterMixCopy(src, dst, w);
}

// A primitive's weight before coverage: alpha, and in kRasterBlendAlpha the colour's own alpha.
inline uint32_t RasterColourWeight(uint32_t colour, float alpha, int mode) {
  const uint32_t w = RasterWeight(alpha);
  return RasterUsesAlpha(mode) ? RasterScaleWeight(w, colour) : w;
}

// A weight scaled by a coverage of 0..1.
inline uint32_t RasterCoverWeight(uint32_t w, float coverage) {
  return uint32_t(std::lround(float(w) * coverage));
}
