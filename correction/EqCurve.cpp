/*
 * Designs a filter from each band setting and adds up the magnitudes in dB. The peak search calls
 * the summed curve again and again, first over a grid and then within the best interval, and a
 * design is made anew for each band that is on at each of those points.
 */
#include "correction/EqCurve.h"

#include "dsp/BandMagnitude.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kCoarsePoints = 4000;
const double kLowestGridFrequency = 1.0;
const int kRefineSteps = 80;

} // namespace

BandFilter DesignBand(const BandSetting& band, double sampleRate) {
  BandFilter filter;
  filter.sampleRate = sampleRate;
  filter.frequency = band.frequency;
  filter.gain = band.gain;
  filter.Q = band.q;
  filter.type = FilterType(band.kind);
  UpdateCoefficients(filter);
  return filter;
}

double BandResponseDb(const BandSetting& band, double sampleRate, double frequency) {
  if (!band.on)
    return 0.0;
  return BandMagnitudeDb(DesignBand(band, sampleRate), frequency);
}

double CurveDb(const BandSetting (&bands)[kBandCount], double sampleRate, double frequency) {
  double sum = 0.0;
  for (const BandSetting& band : bands)
    sum += BandResponseDb(band, sampleRate, frequency);
  return sum;
}

double CurvePeakDb(const BandSetting (&bands)[kBandCount], double sampleRate) {
  // A logarithmic grid finds the right neighbourhood, the shelves' plateaus included; a golden
  // section search between the grid neighbours of the best point then finds the top itself.
  const double nyquist = sampleRate / 2.0;
  // 0 Hz is added by hand because a logarithmic grid cannot reach it. At 48 kHz the other points
  // lie about 0.25% apart.
  std::vector<double> grid{0.0};
  for (int i = 0; i <= kCoarsePoints; ++i)
    grid.push_back(kLowestGridFrequency *
                   std::pow(nyquist / kLowestGridFrequency, double(i) / kCoarsePoints));
  size_t best = 0;
  double peak = CurveDb(bands, sampleRate, grid[0]);
  for (size_t i = 1; i < grid.size(); ++i) {
    const double level = CurveDb(bands, sampleRate, grid[i]);
    if (level > peak) {
      peak = level;
      best = i;
    }
  }
  // At either end of the grid the missing neighbour is replaced by the best point itself, so the
  // interval stays inside the grid.
  double low = grid[best == 0 ? 0 : best - 1];
  double high = grid[best + 1 < grid.size() ? best + 1 : best];
  // Each step keeps about 0.618 of the interval, so 80 steps would shrink it by some 2e-17, as
  // fine as a double resolves.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int step = 0; step < kRefineSteps && high > low; ++step) {
    const double a = high - ratio * (high - low);
    const double b = low + ratio * (high - low);
    if (CurveDb(bands, sampleRate, a) > CurveDb(bands, sampleRate, b))
      high = b;
    else
      low = a;
  }
  // The grid's own peak stays in the comparison, so the refinement can raise the result but not
  // lower it.
  return std::max(peak, CurveDb(bands, sampleRate, (low + high) / 2.0));
}
