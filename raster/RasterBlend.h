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

// The four channels spread into 16-bit lanes, so that one multiply mixes them all: a lane's
// s x w + d x (255 - w) + 128 stays below 2^16 and the rounding carries never cross lanes.
inline uint64_t RasterSpread(uint32_t p) {
  const uint64_t x = p;
  return (x & 0xFF) | (x & 0xFF00) << 8 | (x & 0xFF0000) << 16 | (x & 0xFF000000) << 24;
}

inline uint32_t RasterGather(uint64_t x) {
  return uint32_t((x & 0xFF) | (x >> 8 & 0xFF00) | (x >> 16 & 0xFF0000) | (x >> 24 & 0xFF000000));
}

// Per lane: round(x / 255) of a lane x = s x w + d x (255 - w).
inline uint64_t RasterRoundLanes(uint64_t x) {
  constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
  x += 0x0080008000800080ull;
  return ((x + (x >> 8 & kLanes)) >> 8) & kLanes;
}

inline uint64_t RasterMixLanes(uint64_t s, uint64_t d, uint32_t w) {
  return RasterRoundLanes(s * w + d * (255 - w));
}

// All four channels mixed at weight w (kRasterBlendCopy).
inline uint32_t RasterMixCopy(uint32_t src, uint32_t dst, uint32_t w) {
  return RasterGather(RasterMixLanes(RasterSpread(src), RasterSpread(dst), w));
}

// Colour channels mixed at weight w, alpha composited "over" (kRasterBlendAlpha): mixing an
// alpha of 255 at weight w gives w + round(dstA x (255 - w) / 255) exactly.
inline uint32_t RasterMixOver(uint32_t src, uint32_t dst, uint32_t w) {
  return RasterMixCopy(src | 0xFF000000u, dst, w);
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
  return uint32_t(float(w) * coverage + 0.5f);
}
