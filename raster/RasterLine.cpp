#include "raster/RasterBlend.h"
#include "raster/RasterDraw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// floor((n0 + k × step) / den) for k = 0, 1, 2, ... exactly, with |step| <= den. Stepping with
// the remainder keeps a clipped line on the pixels of the whole line, however far its ends lie.
class MinorStepper {
public:
  MinorStepper(__int128 n0, int64_t step, int64_t den) : mStep(step), mDen(den) {
    // 128-bit division is slow; ends within the bitmap's reach need none.
    if (n0 >= INT64_MIN && n0 <= INT64_MAX)
      Start(int64_t(n0));
    else
      Start(n0);
  }
  int64_t Quotient() const { return mQuotient; }
  int64_t Remainder() const { return mRemainder; }
  void Advance() {
    mRemainder += mStep;
    if (mRemainder >= mDen) {
      mRemainder -= mDen;
      ++mQuotient;
    } else if (mRemainder < 0) {
      mRemainder += mDen;
      --mQuotient;
    }
  }

private:
  template <class T> void Start(T n0) {
    T q = n0 / mDen;
    if (n0 % mDen < 0)
      --q;
    mQuotient = int64_t(q);
    mRemainder = int64_t(n0 - q * mDen);
  }

  int64_t mQuotient, mRemainder, mStep, mDen;
};

class LinePlotter {
public:
  LinePlotter(RasterBitmap* dst, bool steep, uint32_t colour, int mode)
      : mDst(dst), mSteep(steep), mColour(colour), mMode(mode) {}

  // (major, minor) is (x, y), or (y, x) for a steep line.
  void Plot(int64_t major, int64_t minor, uint32_t w) const {
    const int64_t x = mSteep ? minor : major, y = mSteep ? major : minor;
    if (w == 0 || x < 0 || y < 0 || x >= mDst->GetWidth() || y >= mDst->GetHeight())
      return;
    uint32_t* p = mDst->GetBits() + size_t(y) * mDst->GetRowSpan() + size_t(x);
    *p = RasterMix(mColour, *p, w, mMode);
  }

private:
  RasterBitmap* mDst;
  bool mSteep;
  uint32_t mColour;
  int mMode;
};

} // namespace

void RasterLine(RasterBitmap* dst, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                int mode, bool antiAlias) {
  if (!dst || !dst->GetBits())
    return;
  const uint32_t w = RasterColourWeight(colour, alpha, mode);
  if (w == 0)
    return;
  const bool steep = std::llabs(int64_t(y2) - y1) > std::llabs(int64_t(x2) - x1);
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  int64_t a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const LinePlotter plotter(dst, steep, colour, mode);
  const int64_t da = a2 - a1, db = b2 - b1;
  if (da == 0) {
    plotter.Plot(a1, b1, w);
    return;
  }
  const int64_t majorSize = steep ? dst->GetHeight() : dst->GetWidth();
  const int64_t aStart = std::max<int64_t>(a1, 0), aEnd = std::min<int64_t>(a2, majorSize - 1);
  if (aStart > aEnd)
    return;
  const __int128 t = __int128(aStart - a1) * db;

  if (!antiAlias) {
    // Nearest minor pixel, halves rounding down: floor((2t + da - 1) / 2da).
    MinorStepper minor(2 * t + da - 1, 2 * db, 2 * da);
    for (int64_t a = aStart; a <= aEnd; ++a, minor.Advance())
      plotter.Plot(a, b1 + minor.Quotient(), w);
    return;
  }
  // The line passes between minor pixels q and q + 1 at fraction rem / da; the two share w.
  MinorStepper minor(t, db, da);
  const double perRemainder = 1.0 / double(da);
  for (int64_t a = aStart; a <= aEnd; ++a, minor.Advance()) {
    const float upper = float(double(minor.Remainder()) * perRemainder);
    const uint32_t lowerWeight = RasterCoverWeight(w, 1.0f - upper);
    const int64_t b = b1 + minor.Quotient();
    plotter.Plot(a, b, lowerWeight);
    plotter.Plot(a, b + 1, w - lowerWeight);
  }
}
