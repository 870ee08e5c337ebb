#pragma once
// Fixtures of the raster kit's tests.

#include "raster/RasterBitmap.h"
#include "raster/RasterDraw.h"

#include <cstdint>
#include <memory>
#include <vector>

inline uint32_t PixelAt(const RasterBitmap& bmp, int x, int y) {
  return bmp.GetBits()[size_t(y) * bmp.GetRowSpan() + x];
}

inline std::unique_ptr<RasterMemBitmap> FilledBitmap(int width, int height, uint32_t colour) {
  auto bmp = std::make_unique<RasterMemBitmap>(width, height);
  RasterClear(bmp.get(), colour);
  return bmp;
}

inline uint32_t Channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

// A bitmap inside a larger buffer whose border (and the row-span gap) holds a sentinel, so that a
// test sees any write outside the bitmap.
class GuardedBitmap {
public:
  static constexpr int kGuard = 64;
  static constexpr uint32_t kSentinel = 0x5A5A5A5A;

  GuardedBitmap(int width, int height, int spanGap = 3)
      : mSpan(width + spanGap + 2 * kGuard), mRows(height + 2 * kGuard),
        mStore(size_t(mSpan) * mRows, kSentinel),
        mBitmap(&mStore[size_t(kGuard) * mSpan + kGuard], width, height, mSpan) {
    RasterClear(&mBitmap, 0);
  }

  RasterBitmap* Bitmap() { return &mBitmap; }

  // Number of pixels outside the bitmap that no longer hold the sentinel.
  int TouchedOutside() const {
    int touched = 0;
    for (int y = 0; y < mRows; ++y)
      for (int x = 0; x < mSpan; ++x) {
        const bool inside = x >= kGuard && x < kGuard + mBitmap.GetWidth() && y >= kGuard &&
                            y < kGuard + mBitmap.GetHeight();
        if (!inside && mStore[size_t(y) * mSpan + x] != kSentinel)
          ++touched;
      }
    return touched;
  }

private:
  int mSpan, mRows;
  std::vector<uint32_t> mStore;
  RasterWrapperBitmap mBitmap;
};
