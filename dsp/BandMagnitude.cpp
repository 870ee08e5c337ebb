/*
 * Evaluates a biquad's gain either directly, as a ratio of complex polynomials at a frequency, or
 * from φ, which BandPhi computes and both AtPhi functions apply to numerator and denominator
 * alike.
 */
#include "dsp/BandMagnitude.h"

#include <cmath>
#include <complex>

double BandMagnitudeDb(const BandFilter& band, double frequency) {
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

namespace {

// |c0 + c1 z^-1 + c2 z^-2|^2 at φ.
double SquaredAtPhi(double c0, double c1, double c2, double phi) {
  // Follows from cos w = 1 - 2φ. At φ = 0 (0 Hz) only the squared coefficient sum is left; at φ =
  // 1 (half the rate) it becomes (c0 - c1 + c2)^2.
  return c0 * c2 * 16.0 * phi * phi + ((c0 + c2) * c1 + 4.0 * c0 * c2) * (-4.0 * phi) +
         (c0 + c1 + c2) * (c0 + c1 + c2);
}

} // namespace

double BandMagnitudeDbAtPhi(const BandFilter& band, double phi) {
  const double num = SquaredAtPhi(band.b0, band.b1, band.b2, phi);
  const double den = SquaredAtPhi(band.a0, band.a1, band.a2, phi);
  // 10, not 20, because both terms are already squared magnitudes.
  return 10.0 * (std::log10(num) - std::log10(den));
}

double BandPowerAtPhi(const BandFilter& band, double phi) {
  return SquaredAtPhi(band.b0, band.b1, band.b2, phi) /
         SquaredAtPhi(band.a0, band.a1, band.a2, phi);
}
