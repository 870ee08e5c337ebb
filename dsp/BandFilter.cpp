/*
 * Turns a band's settings into biquad coefficients stored in the band itself. Both design entry
 * points share Design and differ only in the frequency they pass. A band needs a design before
 * ProcessSample runs, since that divides by a0.
 */
#include "dsp/BandFilter.h"

#include <cmath>

namespace {

// Half the sample rate has the poles on the unit circle: design above the limit at the limit.
double DesignFrequency(const BandFilter& band) {
  // At 48000 Hz the limit is 23760 Hz. A NaN frequency fails the comparison and also gets the
  // limit.
  const double limit = kNyquistDesignRatio * 0.5 * band.sampleRate;
  return band.frequency < limit ? band.frequency : limit;
}

void Design(BandFilter& band, double frequency) {
  // Automation moves one setting at a time: what depends on the others only is kept.
  if (!(band.gain == band.designedGain)) {
    // The negated test also holds for NaN, so the initial designedGain forces a first computation.
    // A is the square root of the amplitude gain: 12 dB gives about 1.995, and A squared about
    // 3.98.
    band.A = std::pow(10.0, band.gain * 0.025);
    band.designedGain = band.gain;
  }
  const double w0 = frequency * kTwoPi / band.sampleRate;
  // The second test is true only while sinW0 is NaN, as before the first design.
  if (!(w0 == band.w0) || !(band.sinW0 == band.sinW0)) {
    band.sinW0 = std::sin(w0);
    band.cosW0 = std::cos(w0);
    band.w0 = w0;
  }
  const double A = band.A;
  const double alpha = band.sinW0 / (band.Q + band.Q);
  band.alpha = alpha;

  const double c = band.cosW0;
  switch (band.type) {
  case kPeaking:
    // At 0 dB A is 1, so the b and a sets match and the band passes its input through.
    band.b0 = 1.0 + alpha * A;
    band.b1 = -2.0 * c;
    band.b2 = 1.0 - alpha * A;
    band.a0 = 1.0 + alpha / A;
    band.a1 = -2.0 * c;
    band.a2 = 1.0 - alpha / A;
    break;
  case kLowShelf: {
    const double s = 2.0 * std::sqrt(A) * alpha;
    // The gain is A squared at zero frequency and 1 at half the sample rate; the high shelf
    // mirrors this by flipping the cosine's sign.
    band.b0 = A * ((A + 1.0) - (A - 1.0) * c + s);
    band.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
    band.b2 = A * ((A + 1.0) - (A - 1.0) * c - s);
    band.a0 = (A + 1.0) + (A - 1.0) * c + s;
    band.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
    band.a2 = (A + 1.0) + (A - 1.0) * c - s;
    break;
  }
  case kHighShelf: {
    const double s = 2.0 * std::sqrt(A) * alpha;
    band.b0 = A * ((A + 1.0) + (A - 1.0) * c + s);
    band.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
    band.b2 = A * ((A + 1.0) + (A - 1.0) * c - s);
    band.a0 = (A + 1.0) - (A - 1.0) * c + s;
    band.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
    band.a2 = (A + 1.0) - (A - 1.0) * c - s;
    break;
  }
  default:
    // A, w0 and alpha have already changed here.
    break;
  }
}

} // namespace

void UpdateCoefficients(BandFilter& band) {
  Design(band, DesignFrequency(band));
}

void DesignAtSetFrequency(BandFilter& band) {
  Design(band, band.frequency);
}

void ClearHistories(BandFilter& band) {
  band.history[0] = BandHistory();
  band.history[1] = BandHistory();
}
