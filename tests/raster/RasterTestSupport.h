#pragma once
// Fixtures of the raster kit's tests.

#include "raster/RasterBitmap.h"
#include "raster/RasterDraw.h"
#include "raster/RasterPNG.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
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

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  return bytes;
}

// Null when the file is missing or no PNG.
inline std::unique_ptr<RasterMemBitmap> LoadPNGFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::unique_ptr<RasterMemBitmap>(RasterLoadPNG(bytes.data(), bytes.size()));
}

// name inside the tests' output folder, which is made when missing.
inline std::string TestOutputPath(const std::string& name) {
  mkdir(QUILLMOOR_TEST_OUTPUT, 0755);
  return std::string(QUILLMOOR_TEST_OUTPUT) + "/" + name;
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
