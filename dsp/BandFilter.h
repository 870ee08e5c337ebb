#pragma once
// One equaliser band: a second-order peaking or shelving filter of the cookbook kind, run in
// Direct Form I with a0 kept unnormalised (every output is divided by it). Subnormal histories are
// handled by the caller's ScopedDenormalFlush (framework/Denormals.h), not here.

#include <cstdint>

enum BandType : int32_t { kPeaking = 0, kLowShelf = 1, kHighShelf = 2 };

// Last two outputs and last two inputs of one channel.
struct BandHistory {
  double y1 = 0.0;
  double y2 = 0.0;
  double x1 = 0.0;
  double x2 = 0.0;
};

constexpr double kNotDesigned = __builtin_nan("");

struct BandFilter {
  double sampleRate = 48000.0; // Hz
  double frequency = 0.0;      // Hz, the set value even where the design uses less (see w0)
  double gain = 0.0;           // dB
  double Q = 0.0;
  int32_t type = kPeaking; // BandType; any other value keeps the coefficients
  double A = -666.0;       // -666 until the first UpdateCoefficients
  double w0 = -666.0;      // radians per sample of the designed frequency
  double alpha = -666.0;
  double b0 = -666.0;
  double b1 = -666.0;
  double b2 = -666.0;
  double a0 = -666.0;
  double a1 = -666.0;
  double a2 = -666.0;
  BandHistory history[2]; // channel 1 and 2
  // What the last design computed from one setting alone, so that a change of another skips it:
  // A from this gain, sin and cos of w0 (NaN: nothing yet).
  double designedGain = kNotDesigned;
  double sinW0 = kNotDesigned;
  double cosW0 = kNotDesigned;
};

constexpr double kTwoPi = 6.283185307179586;

// Highest designed frequency as a share of half the sample rate. At half the sample rate the poles
// of all three types sit on the unit circle; 0.99 keeps them inside by a margin that doubles
// resolve at every rate from 1 kHz up, for Q up to 12 and gains of +-24 dB.
constexpr double kNyquistDesignRatio = 0.99;

// Recomputes A, w0, alpha and, for the three known types, the six coefficients; the power and the
// sine and cosine only when their own inputs changed since the last design. Histories are kept.
void UpdateCoefficients(BandFilter& band);

// The same design at the set frequency even above the limit: the curve of a filter that a file
// describes, which the audio loop never runs.
void DesignAtSetFrequency(BandFilter& band);

// Zeroes both channels' histories (the host's reset); coefficients are kept.
void ClearHistories(BandFilter& band);

// One Direct Form I step of channel 0 or 1.
inline double ProcessSample(BandFilter& band, int channel, double x) {
  BandHistory& h = band.history[channel];
  const double y =
      ((band.b1 * h.x1 + band.b0 * x) + band.b2 * h.x2 - (band.a2 * h.y2 + band.a1 * h.y1)) /
      band.a0;
  h.x2 = h.x1;
  h.x1 = x;
  h.y2 = h.y1;
  h.y1 = y;
  return y;
}
