/*
 * Turns a band's coefficients into a gain in dB by two routes that agree up to rounding.
 * BandMagnitudeDb needs only a frequency, while BandPhi and BandMagnitudeDbAtPhi split the work so
 * that bands with one sample rate can share one sine. A phi holds only for the rate it was
 * computed with.
 */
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

double BandPhi(double sampleRate, double frequency) {
  const double s = std::sin(kTwoPi / 2.0 * frequency / sampleRate);
  return s * s;
}

double BandMagnitudeDbAtPhi(const EQ_filter& band, double phi) {
  // The numerator's squared magnitude as a polynomial in phi, from cos w = 1 - 2 phi; at phi 0
  // only the squared coefficient sum remains.
  const double num = band.b0 * band.b2 * 16.0 * phi * phi +
                     ((band.b0 + band.b2) * band.b1 + 4.0 * band.b0 * band.b2) * (-4.0 * phi) +
                     (band.b0 + band.b1 + band.b2) * (band.b0 + band.b1 + band.b2);
  const double den = band.a0 * band.a2 * 16.0 * phi * phi +
                     ((band.a0 + band.a2) * band.a1 + 4.0 * band.a0 * band.a2) * (-4.0 * phi) +
                     (band.a0 + band.a1 + band.a2) * (band.a0 + band.a1 + band.a2);
  // Both values are squared magnitudes, hence 10 rather than 20.
  return 10.0 * (std::log10(num) - std::log10(den));
}
