/*
 * Estimates decay time from the bands' pole radii, and tests or clears their stored histories. The
 * two history functions share one walk over the running bands and differ in the test they pass to
 * it. The tail estimate reads coefficients alone, so it does not depend on the current signal.
 */
#include "dsp/CascadeTail.h"

#include <algorithm>
#include <cmath>

namespace {

bool Runs(const uint8_t* bandOn, bool bypass, int k) {
  return !bypass && bandOn[k] == 1;
}

// The largest pole radius of a0 z^2 + a1 z + a2.
double PoleRadius(const BandFilter& band) {
  const double discriminant = band.a1 * band.a1 - 4.0 * band.a0 * band.a2;
  // Complex poles form a conjugate pair whose product, a2 / a0, is the radius squared.
  if (discriminant < 0.0)
    return std::sqrt(band.a2 / band.a0);
  const double root = std::sqrt(discriminant);
  return std::max(std::fabs(-band.a1 + root), std::fabs(-band.a1 - root)) /
         std::fabs(2.0 * band.a0);
}

// The two frames of input history, and as many more as the poles need to fall below the floor.
double BandTailFrames(const BandFilter& band) {
  const double radius = PoleRadius(band);
  // Negated so that a NaN radius also counts as endless.
  if (!(radius < 1.0))
    return double(kInfiniteTail);
  if (radius == 0.0)
    return 2.0;
  // A radius of 0.5 gives 2 + ceil(49.8) = 52 frames.
  return 2.0 + std::ceil(std::log(kTailFloor) / std::log(radius));
}

template <class Visit>
bool EveryRunningHistory(const BandFilter* bands, const uint8_t* bandOn, bool bypass,
                         Visit&& below) {
  for (int k = 0; k < kNumBands; ++k) {
    if (!Runs(bandOn, bypass, k))
      continue;
    for (const BandHistory& h : bands[k].history)
      if (!below(h.y1) || !below(h.y2) || !below(h.x1) || !below(h.x2))
        return false;
  }
  return true;
}

} // namespace

uint32_t CascadeTailFrames(const BandFilter* bands, const uint8_t* bandOn, bool bypass) {
  double frames = 0.0;
  for (int k = 0; k < kNumBands; ++k)
    if (Runs(bandOn, bypass, k))
      frames += BandTailFrames(bands[k]);
  // Compared before the cast, as a double beyond uint32_t's range has no defined conversion.
  return frames < double(kInfiniteTail) ? uint32_t(frames) : kInfiniteTail;
}

bool CascadeIsSilent(const BandFilter* bands, const uint8_t* bandOn, bool bypass) {
  return EveryRunningHistory(bands, bandOn, bypass, [](double v) { return v == 0.0; });
}

bool SettleCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double floor) {
  if (!EveryRunningHistory(bands, bandOn, bypass,
                           [floor](double v) { return std::fabs(v) < floor; }))
    return false;
  // Reached only once every value has passed, so a false return leaves all histories untouched.
  for (int k = 0; k < kNumBands; ++k)
    if (Runs(bandOn, bypass, k))
      ClearHistories(bands[k]);
  return true;
}
