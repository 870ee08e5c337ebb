#pragma once
// Integer samples from doubles: full scale 1.0 is 2^(bits - 1), the same scale libsndfile reads
// with, so that an untouched file comes back bit for bit. Values are rounded to the nearest step;
// at 16 bits or fewer a triangular (TPDF) dither of one step either side comes first, unless it is
// turned off. A value that already lies on the output's grid (digital silence, an unchanged
// 16-bit sample) is kept as it is. Overs clip to the largest step.

#include <cstddef>
#include <cstdint>

class Quantizer {
public:
  Quantizer(int bits, bool dither);

  // Writes count values left-justified in 32 bits, as libsndfile's int interface takes them.
  void Convert(const double* in, int32_t* out, size_t count);

private:
  double NextDither();

  int mShift;
  double mScale;
  double mLowest;
  double mHighest;
  bool mDither;
  uint64_t mRandom = 0x9E3779B97F4A7C15ull; // fixed, so that a render is repeatable
};
