/*
 * Copies or mixes a rectangle of one bitmap into another. RasterBlit turns alpha into a weight,
 * clips the rectangle against both bitmaps, then hands each remaining row to the row function of
 * the blend mode.
 */
#include "raster/RasterBlend.h"
#include "raster/RasterDraw.h"

#include <algorithm>
#include <cstring>

namespace {

void BlitRowCopy(uint32_t* d, const uint32_t* s, int n, uint32_t weight) {
  if (weight == 255) {
    std::memmove(d, s, size_t(n) * sizeof(uint32_t));
    return;
  }
  for (int i = 0; i < n; ++i)
    d[i] = RasterMixCopy(s[i], d[i], weight);
}

void BlitRowAlpha(uint32_t* d, const uint32_t* s, int n, uint32_t weight) {
  for (int i = 0; i < n; ++i) {
    const uint32_t src = s[i];
    const uint32_t srcAlpha = src >> 24;
    // A transparent source pixel would get weight 0 and leave the destination unchanged, so the
    // mix is skipped.
    if (srcAlpha == 0)
      continue;
    if (srcAlpha == 255 && weight == 255)
      d[i] = src;
    else
      d[i] = RasterMixOver(src, d[i], RasterScaleWeight(weight, src));
  }
}

} // namespace

void RasterBlit(RasterBitmap* dst, const RasterBitmap* src, int dstX, int dstY, int srcX, int srcY,
                int width, int height, float alpha, int mode) {
  if (!dst || !src || !dst->GetBits() || !src->GetBits())
    return;
  const uint32_t weight = RasterWeight(alpha);
  if (weight == 0)
    return;
  // Clip in 64 bits: a far-off position plus a width must not wrap around.
  int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY;
  int64_t w = width, h = height;
  // Moves both starts by the same amount, so source and destination stay aligned. With srcX -3,
  // dstX 2 and width 10, skip is 3: the copy starts at source 0, destination 5, and is 7 wide.
  const auto clipStart = [](int64_t& a, int64_t& b, int64_t& extent) {
    const int64_t skip = std::max<int64_t>({0, -a, -b});
    a += skip;
    b += skip;
    extent -= skip;
  };
  clipStart(sx, dx, w);
  clipStart(sy, dy, h);
  w = std::min({w, int64_t(src->GetWidth()) - sx, int64_t(dst->GetWidth()) - dx});
  h = std::min({h, int64_t(src->GetHeight()) - sy, int64_t(dst->GetHeight()) - dy});
  // Rejects negative extents too, before w is narrowed to int.
  if (w <= 0 || h <= 0)
    return;

  const int n = int(w);
  for (int64_t row = 0; row < h; ++row) {
    uint32_t* d = dst->GetBits() + size_t(dy + row) * dst->GetRowSpan() + dx;
    const uint32_t* s = src->GetBits() + size_t(sy + row) * src->GetRowSpan() + sx;
    if (RasterUsesAlpha(mode))
      BlitRowAlpha(d, s, n, weight);
    else
      BlitRowCopy(d, s, n, weight);
  }
}
