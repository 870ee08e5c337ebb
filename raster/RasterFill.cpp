/*
 * Fills rectangles, whole bitmaps and circles with one colour. The rectangle and circle functions
 * first reduce colour, alpha and mode to a single weight and stop when it is 0. They then clip,
 * and pass runs of equally weighted pixels to FillSpan, which does no clipping of its own. Circle
 * edge pixels are mixed one by one with their coverage.
 */
#include "raster/RasterBlend.h"
#include "raster/RasterDraw.h"

#include <algorithm>
#include <cmath>

namespace {

double Square(double v) {
  return v * v;
}

bool HasPixels(const RasterBitmap* dst) {
  return dst && dst->GetBits();
}

uint32_t* PixelAt(RasterBitmap* dst, int x, int y) {
  return dst->GetBits() + size_t(y) * dst->GetRowSpan() + x;
}

// Mixes colour at weight w into the row span [x0, x1) of row y, both already clipped.
void FillSpan(RasterBitmap* dst, int y, int x0, int x1, uint32_t colour, uint32_t w, int mode) {
  uint32_t* p = PixelAt(dst, x0, y);
  if (RasterUsesAlpha(mode))
    colour |= 0xFF000000u; // RasterMixOver's alpha rule
  // Full weight replaces the pixels outright. In alpha mode it is reached only when the colour's
  // own alpha is 255.
  if (w == 255) {
    std::fill(p, p + (x1 - x0), colour);
    return;
  }
  // The colour's share of every pixel is the same: weigh it once.
  const uint64_t weighted = RasterSpread(colour) * w;
  const uint32_t keep = 255 - w;
  for (int x = x0; x < x1; ++x, ++p)
    *p = RasterGather(RasterRoundLanes(weighted + RasterSpread(*p) * keep));
}

} // namespace

void RasterFillRect(RasterBitmap* dst, int x, int y, int width, int height, uint32_t colour,
                    float alpha, int mode) {
  if (!HasPixels(dst) || width <= 0 || height <= 0)
    return;
  const uint32_t w = RasterColourWeight(colour, alpha, mode);
  if (w == 0)
    return;
  // The far edges are summed in 64 bits so that x + width cannot overflow. With x -5 and width 10,
  // columns 0 to 4 are filled.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + width, dst->GetWidth());
  const int64_t y1 = std::min<int64_t>(int64_t(y) + height, dst->GetHeight());
  for (int64_t row = y0; row < y1; ++row)
    if (x0 < x1)
      FillSpan(dst, int(row), int(x0), int(x1), colour, w, mode);
}

void RasterClear(RasterBitmap* dst, uint32_t colour) {
  if (!HasPixels(dst))
    return;
  for (int y = 0; y < dst->GetHeight(); ++y)
    std::fill(PixelAt(dst, 0, y), PixelAt(dst, dst->GetWidth(), y), colour);
}

void RasterFillCircle(RasterBitmap* dst, float cx, float cy, float r, uint32_t colour, float alpha,
                      int mode, bool antiAlias) {
  // The negated comparison also refuses a NaN radius. Radius 0 passes.
  if (!HasPixels(dst) || !std::isfinite(cx) || !std::isfinite(cy) || !(r >= 0.0f) ||
      !std::isfinite(r))
    return;
  const uint32_t w = RasterColourWeight(colour, alpha, mode);
  if (w == 0)
    return;
  // Anti-aliased coverage falls to 0 at distance r + 0.5, so the scan must extend half a pixel
  // further than the aliased one.
  const double reach = antiAlias ? double(r) + 0.5 : double(r);
  const double yLo = std::max(std::ceil(double(cy) - reach), 0.0);
  // Bounds stay in double until clamped to the bitmap, so a huge radius or a distant centre never
  // overflows an int.
  const double yHi = std::min(std::floor(double(cy) + reach), double(dst->GetHeight() - 1));
  for (double py = yLo; py <= yHi; ++py) {
    const double dy = py - cy;
    const double halfSpan = std::sqrt(std::max(Square(reach) - dy * dy, 0.0));
    const double xLo = std::max(std::ceil(double(cx) - halfSpan), 0.0);
    const double xHi = std::min(std::floor(double(cx) + halfSpan), double(dst->GetWidth() - 1));
    if (xLo > xHi)
      continue;
    const int row = int(py);
    if (!antiAlias) {
      FillSpan(dst, row, int(xLo), int(xHi) + 1, colour, w, mode);
      continue;
    }
    // Pixels within r - 0.5 are fully covered: one span, no square roots.
    const double innerSquare = Square(r - 0.5) - dy * dy;
    // The test on r is needed because squaring r - 0.5 loses its sign: radius 0.2 would otherwise
    // seem to have a fully covered core. The value -1 makes fullLo exceed fullHi, which sends the
    // whole row through edge.
    const double inner = r >= 0.5f && innerSquare >= 0.0 ? std::sqrt(innerSquare) : -1.0;
    const double fullLo = std::max(std::ceil(cx - inner), xLo);
    const double fullHi = std::min(std::floor(cx + inner), xHi);
    const auto edge = [&](double from, double to) {
      for (double px = from; px <= to; ++px) {
        // For r 2 and a pixel at distance 2, coverage is 0.5, and a weight of 255 becomes 128.
        const double coverage = std::clamp(r + 0.5 - std::hypot(px - cx, dy), 0.0, 1.0);
        const uint32_t pw = RasterCoverWeight(w, float(coverage));
        uint32_t* p = PixelAt(dst, int(px), row);
        if (pw != 0)
          *p = RasterMix(colour, *p, pw, mode);
      }
    };
    if (fullLo > fullHi) {
      edge(xLo, xHi);
      continue;
    }
    edge(xLo, fullLo - 1);
    FillSpan(dst, row, int(fullLo), int(fullHi) + 1, colour, w, mode);
    edge(fullHi + 1, xHi);
  }
}
