#include "plugin/dsp/BandMagnitude.h"

#include <cmath>
#include <complex>

double BandMagnitudeDb(const EQ_filter& band, double frequency) {
  const double w = kTwoPi * frequency / band.sampleRate;
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  return 20.0 * std::log10(std::abs(band.b0 + band.b1 * z1 + band.b2 * z2) /
                           std::abs(band.a0 + band.a1 * z1 + band.a2 * z2));
}
