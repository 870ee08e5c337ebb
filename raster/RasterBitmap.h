#pragma once
// Bitmaps of the raster kit. A pixel is one uint32 0xAARRGGBB in host byte order (bytes blue,
// green, red, alpha on little-endian machines), the layout of IColor and of an X11 ZPixmap.
// Colour channels are not premultiplied by alpha. Rows run top to bottom; the row span (in
// pixels) may exceed the width.

#include <cstdint>

// Pixel rectangle: right and bottom exclusive.
struct RasterRect {
  int left, top, right, bottom;
};

class RasterBitmap {
public:
  virtual ~RasterBitmap() = 0;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // Pixels from one row to the next.
  int GetRowSpan() const { return mRowSpan; }
  // Null when the bitmap has no pixels (0 by 0).
  uint32_t* GetBits() { return mBits; }
  const uint32_t* GetBits() const { return mBits; }

  RasterBitmap(const RasterBitmap&) = delete;
  RasterBitmap& operator=(const RasterBitmap&) = delete;

protected:
  RasterBitmap() = default;

  uint32_t* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mRowSpan = 0;
};

// Largest side and pixel count any bitmap of the kit accepts; larger requests give 0 by 0.
constexpr int kRasterMaxSide = 16384;
constexpr int64_t kRasterMaxPixels = int64_t(1) << 25;

// Owns its pixels, transparent black after construction. A size that is negative, too large or
// cannot be allocated gives a 0 by 0 bitmap.
class RasterMemBitmap final : public RasterBitmap {
public:
  RasterMemBitmap(int width, int height);
  ~RasterMemBitmap() override;
};

// The resizable draw bitmap. Storage is kept when the bitmap shrinks (to anything but 0 by 0), so
// the row span can exceed the width after going from full to half scale.
class RasterSysBitmap final : public RasterBitmap {
public:
  explicit RasterSysBitmap(int width = 0, int height = 0);
  ~RasterSysBitmap() override;

  // Clears the new visible area to transparent black. Returns false (and becomes 0 by 0) when
  // the size is refused or cannot be allocated; 0 by 0 itself is accepted.
  bool Resize(int width, int height);

private:
  int mStorageRows = 0;
};

// Over pixels owned by someone else, or over none: the default is the 0 by 0 placeholder.
class RasterWrapperBitmap final : public RasterBitmap {
public:
  RasterWrapperBitmap() = default;
  RasterWrapperBitmap(uint32_t* bits, int width, int height, int rowSpan);
  ~RasterWrapperBitmap() override;
};
