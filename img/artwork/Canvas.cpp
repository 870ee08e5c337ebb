/*
 * Stacks painted frames into one image, shrinks it to half scale and packs the float pixels into
 * 8-bit ARGB words.
 */
#include "img/artwork/Canvas.h"

void Canvas::Place(const Canvas& other, int y) {
  // Rows past the bottom are clipped, but y must not be negative.
  for (int row = 0; row < other.mHeight && y + row < mHeight; ++row)
    std::copy_n(&other.mPixels[size_t(row) * other.mWidth], std::min(mWidth, other.mWidth),
                &mPixels[size_t(y + row) * mWidth]);
}

Canvas Canvas::Halved() const {
  Canvas half(mWidth / 2, mHeight / 2);
  for (int y = 0; y < half.mHeight; ++y)
    for (int x = 0; x < half.mWidth; ++x) {
      Premul sum;
      for (int k = 0; k < 4; ++k) {
        // k walks the 2x2 block, k / 2 giving the row and k % 2 the column; an odd last row or
        // column is dropped.
        const Premul& p = mPixels[size_t(2 * y + k / 2) * mWidth + 2 * x + k % 2];
        sum.r += p.r;
        sum.g += p.g;
        sum.b += p.b;
        sum.a += p.a;
      }
      half.mPixels[size_t(y) * half.mWidth + x] = {sum.r / 4, sum.g / 4, sum.b / 4, sum.a / 4};
    }
  return half;
}

std::unique_ptr<RasterMemBitmap> Canvas::ToBitmap() const {
  auto bmp = std::make_unique<RasterMemBitmap>(mWidth, mHeight);
  if (!bmp->GetBits())
    return nullptr;
  const auto byte = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < mPixels.size(); ++i) {
    const Premul& p = mPixels[i];
    const uint32_t a = byte(p.a);
    // Alpha that rounds to 0 becomes transparent black, which also keeps the divisions below from
    // dividing by zero.
    if (a == 0) {
      bmp->GetBits()[i] = 0;
      continue;
    }
    bmp->GetBits()[i] = a << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
  }
  return bmp;
}
