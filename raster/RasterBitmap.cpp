/*
 * Allocates, resizes and frees the pixels behind the raster kit's bitmaps. A requested size passes
 * SizeAccepted before AllocatePixels reserves anything, and a bitmap that ends up without pixels
 * keeps null bits and zero dimensions, which callers can test through GetBits.
 */
#include "raster/RasterBitmap.h"

#include <cstring>
#include <new>

RasterBitmap::~RasterBitmap() = default;

namespace {

bool SizeAccepted(int width, int height) {
  // The product is taken in 64 bits. 16384 by 2048 is exactly 2^25 pixels and passes; 16384 by
  // 2049 does not.
  return width >= 0 && height >= 0 && width <= kRasterMaxSide && height <= kRasterMaxSide &&
         int64_t(width) * height <= kRasterMaxPixels;
}

// Zeroed pixels, or null for an empty or refused size.
uint32_t* AllocatePixels(int width, int height) {
  if (!SizeAccepted(width, height) || width == 0 || height == 0)
    return nullptr;
  return new (std::nothrow) uint32_t[size_t(width) * size_t(height)]();
}

} // namespace

RasterMemBitmap::RasterMemBitmap(int width, int height) {
  mBits = AllocatePixels(width, height);
  if (mBits) {
    mWidth = width;
    mHeight = height;
    mRowSpan = width;
  }
}

RasterMemBitmap::~RasterMemBitmap() {
  delete[] mBits;
}

RasterSysBitmap::RasterSysBitmap(int width, int height) {
  Resize(width, height);
}

RasterSysBitmap::~RasterSysBitmap() {
  delete[] mBits;
}

bool RasterSysBitmap::Resize(int width, int height) {
  if (!SizeAccepted(width, height) || width == 0 || height == 0) {
    // A 0 by 0 bitmap has no bits: the core takes non-null bits as a drawable size.
    delete[] mBits;
    mBits = nullptr;
    mWidth = mHeight = mRowSpan = mStorageRows = 0;
    return SizeAccepted(width, height);
  }
  // Both dimensions must fit the existing storage: going from 100 by 50 to 50 by 100 reallocates
  // although the pixel count is equal.
  if (width > mRowSpan || height > mStorageRows) {
    delete[] mBits;
    mBits = AllocatePixels(width, height);
    mRowSpan = mBits ? width : 0;
    mStorageRows = mBits ? height : 0;
    if (!mBits) {
      mWidth = mHeight = 0;
      return false;
    }
  }
  mWidth = width;
  mHeight = height;
  // Only the visible part of each row is cleared; pixels between width and mRowSpan keep old
  // values.
  for (int y = 0; y < height; ++y)
    std::memset(mBits + size_t(y) * mRowSpan, 0, size_t(width) * sizeof(uint32_t));
  return true;
}

RasterWrapperBitmap::RasterWrapperBitmap(uint32_t* bits, int width, int height, int rowSpan) {
  if (bits && width > 0 && height > 0 && rowSpan >= width) {
    mBits = bits;
    mWidth = width;
    mHeight = height;
    mRowSpan = rowSpan;
  }
}

RasterWrapperBitmap::~RasterWrapperBitmap() = default;
