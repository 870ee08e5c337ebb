/*
 * Scales doubles to integer steps, dithers, rounds and clips them, then shifts each to the top of
 * 32 bits.
 */
#include "tools/render/Quantizer.h"

#include <cmath>

namespace {

const int kDitherBits = 16;
const double kTwoToMinus32 = 1.0 / 4294967296.0;

} // namespace

Quantizer::Quantizer(int bits, bool dither)
    : mShift(32 - bits), mScale(std::ldexp(1.0, bits - 1)), mLowest(-mScale),
      mHighest(mScale - 1.0), mDither(dither && bits <= kDitherBits) {}

// The difference of two uniform values in 0..1: triangular over -1..1 steps.
double Quantizer::NextDither() {
  // An xorshift64* generator; its state must not be zero, or it would stay zero.
  mRandom ^= mRandom >> 12;
  mRandom ^= mRandom << 25;
  mRandom ^= mRandom >> 27;
  const uint64_t bits = mRandom * 0x2545F4914F6CDD1Dull;
  return double(bits >> 32) * kTwoToMinus32 - double(bits & 0xFFFFFFFFu) * kTwoToMinus32;
}

void Quantizer::Convert(const double* in, int32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    double v = in[i] * mScale;
    if (mDither && v != std::nearbyint(v))
      v += NextDither();
    v = std::floor(v + 0.5);
    if (!(v >= mLowest)) // NaN too
      v = std::isnan(v) ? 0.0 : mLowest;
    else if (v > mHighest)
      v = mHighest;
    // Shifted as unsigned, since a step may be negative: at 16 bits, -1 becomes 0xFFFF0000.
    out[i] = int32_t(uint32_t(int64_t(v)) << mShift);
  }
}
