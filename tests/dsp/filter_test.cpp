/*
 * Checks a band filter's design and its sample loop against values worked out by other routes.
 * DesignedBand supplies a band for given settings, and the tests either read its fields directly
 * or send an impulse through ProcessSample. The resulting response is compared sample by sample
 * with a long double design, or summed into a magnitude at one frequency and held to the gain the
 * design promises. The remaining tests change settings on a live band and call UpdateCoefficients,
 * since writing a setting does not by itself alter the coefficients.
 */
#include "dsp/BandFilter.h"
#include "dsp/BandMagnitude.h"
#include "tests/support/DesignedBand.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The band is taken by value, so the caller's histories do not advance. Filtering starts from
// whatever history channel 0 of the copy holds, so a true impulse response needs a band that has
// not run yet.
std::vector<double> ImpulseResponse(BandFilter band, int length) {
  std::vector<double> out(length);
  for (int i = 0; i < length; ++i)
    out[i] = ProcessSample(band, 0, i == 0 ? 1.0 : 0.0);
  return out;
}

// The same three designs as textbook transfer functions with a0 = 1, in long double, run in
// transposed Direct Form II: a different arithmetic path to the same response.
struct Normalised {
  // b holds the feed-forward and a the feedback coefficients. a[0] is kept as 1 for completeness;
  // the recursion in ReferenceImpulse never reads it.
  long double b[3], a[3];
};

Normalised Design(int type, long double f, long double dB, long double Q, long double fs) {
  const long double pi = 3.141592653589793238462643383279502884L;
  // A is the square root of the linear gain, hence 40 rather than 20: 6 dB gives 10^0.15 =
  // 1.41254, whose square is the full gain of 1.99526.
  const long double A = std::pow(10.0L, dB / 40.0L);
  const long double w = 2.0L * pi * f / fs;
  const long double cw = std::cos(w);
  const long double al = std::sin(w) / (2.0L * Q);
  const long double r = 2.0L * std::sqrt(A) * al;
  long double b[3], a[3];
  if (type == kPeaking) {
    b[0] = 1.0L + al * A, b[1] = -2.0L * cw, b[2] = 1.0L - al * A;
    a[0] = 1.0L + al / A, a[1] = -2.0L * cw, a[2] = 1.0L - al / A;
  } else {
    // Any type other than peaking and low shelf is designed as a high shelf here. As a check on
    // the low shelf, at z = 1 the b terms sum to 4A^2(1 - cw) and the a terms to 4(1 - cw), so the
    // gain at DC is A^2, the full gain.
    const long double sign = type == kLowShelf ? 1.0L : -1.0L; // high shelf: c -> -c, z -> -z
    const long double p = A + 1.0L, m = A - 1.0L;
    b[0] = A * (p - sign * m * cw + r);
    b[1] = sign * 2.0L * A * (m - sign * p * cw);
    b[2] = A * (p - sign * m * cw - r);
    a[0] = p + sign * m * cw + r;
    a[1] = -sign * 2.0L * (m + sign * p * cw);
    a[2] = p + sign * m * cw - r;
  }
  // Dividing by a0 here spares the recursion a division per sample. For 1000 Hz, 6 dB, Q 0.71 at
  // 48000 Hz, b0 becomes 1.12984 / 1.06507 = 1.06081, which is also the first sample of the
  // impulse response.
  return Normalised{{b[0] / a[0], b[1] / a[0], b[2] / a[0]}, {1.0L, a[1] / a[0], a[2] / a[0]}};
}

std::vector<long double> ReferenceImpulse(const Normalised& h, int length) {
  std::vector<long double> out(length);
  long double s1 = 0.0L, s2 = 0.0L;
  for (int i = 0; i < length; ++i) {
    const long double x = i == 0 ? 1.0L : 0.0L;
    const long double y = h.b[0] * x + s1;
    // s1 must be updated before s2, because it takes in the s2 of the previous sample. For the
    // impulse this makes out[0] = b0 and out[1] = b1 - a1 * b0.
    s1 = h.b[1] * x - h.a[1] * y + s2;
    s2 = h.b[2] * x - h.a[2] * y;
    out[i] = y;
  }
  return out;
}

// |H| at w radians per sample, from the impulse response (a decayed response is the whole one).
double Magnitude(const std::vector<double>& response, double w) {
  // This is the Fourier sum at a single frequency: at w = 0 it is the plain sum of the samples, at
  // w = pi the sum with alternating signs.
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < response.size(); ++n)
    sum += response[n] * std::polar(1.0, -w * static_cast<double>(n));
  return std::abs(sum);
}

} // namespace

TEST(BandFilter, CookbookPeakingExample) {
  const BandFilter band = DesignedBand(kPeaking, 1000.0, 6.0, 0.71, 48000.0);
  const struct {
    const char* name;
    double value, expected;
  } cases[] = {
      {"A", band.A, 1.4125375},   {"w0", band.w0, 0.1308997},  {"alpha", band.alpha, 0.0919199},
      {"b0", band.b0, 1.1298402}, {"b1", band.b1, -1.9828897}, {"b2", band.b2, 0.8701598},
      {"a0", band.a0, 1.0650743}, {"a1", band.a1, -1.9828897}, {"a2", band.a2, 0.9349257},
  };
  // The expected values are rounded to seven decimals, so the tolerance is half a unit in the last
  // of them.
  for (const auto& c : cases)
    EXPECT_NEAR(c.value, c.expected, 5e-8) << c.name;
  EXPECT_EQ(band.b1, band.a1) << "peaking b1 and a1 are both -2 cos(w0)";
}

TEST(BandFilter, ZeroGainMakesFeedForwardEqualFeedback) {
  for (int type : {kPeaking, kLowShelf, kHighShelf}) {
    for (double frequency : {20.0, 1000.0, 18805.9}) {
      // At 0 dB, A is 1 and numerator and denominator become the same polynomial, so the filter
      // passes its input through. The coefficients get a few units of rounding because the two
      // sides may be summed in a different order.
      const BandFilter band = DesignedBand(type, frequency, 0.0, 3.0, 44100.0);
      SCOPED_TRACE(testing::Message() << "type " << type << " at " << frequency << " Hz");
      EXPECT_EQ(band.A, 1.0);
      EXPECT_DOUBLE_EQ(band.b0, band.a0);
      EXPECT_DOUBLE_EQ(band.b1, band.a1);
      EXPECT_DOUBLE_EQ(band.b2, band.a2);
    }
  }
}

TEST(BandFilter, UpdateKeepsHistoriesAndUnknownTypeKeepsCoefficients) {
  BandFilter band = DesignedBand(kPeaking, 1000.0, 6.0, 0.71, 48000.0);
  // The channels get different non-zero input, so that a history that was cleared or swapped by
  // the update would show.
  for (int i = 0; i < 5; ++i) {
    ProcessSample(band, 0, 0.5);
    ProcessSample(band, 1, -0.25);
  }
  const BandFilter before = band;

  band.type = 3;
  band.frequency = 4000.0;
  band.gain = -12.0;
  UpdateCoefficients(band);

  EXPECT_DOUBLE_EQ(band.A, std::pow(10.0, -12.0 * 0.025)) << "A follows the new gain";
  EXPECT_DOUBLE_EQ(band.w0, 4000.0 * kTwoPi / 48000.0) << "w0 follows the new frequency";
  // 1.42 is 2 * Q for the Q of 0.71, which this test leaves unchanged.
  EXPECT_DOUBLE_EQ(band.alpha, std::sin(band.w0) / 1.42);
  const double BandFilter::*coefficients[] = {&BandFilter::b0, &BandFilter::b1, &BandFilter::b2,
                                              &BandFilter::a0, &BandFilter::a1, &BandFilter::a2};
  for (auto c : coefficients)
    EXPECT_EQ(band.*c, before.*c) << "type 3 must leave the coefficients as they were";
  for (int channel = 0; channel < 2; ++channel) {
    const BandHistory& h = band.history[channel];
    const BandHistory& was = before.history[channel];
    EXPECT_TRUE(h.y1 == was.y1 && h.y2 == was.y2 && h.x1 == was.x1 && h.x2 == was.x2)
        << "an update must not touch the history of channel " << channel + 1;
  }
}

struct ResponseCase {
  int type;
  double frequency, gain, Q;
};

// The parameter is the sample rate in Hz; each TEST_P below runs once for each rate in the
// instantiation.
class FilterResponse : public testing::TestWithParam<double> {};

TEST_P(FilterResponse, ImpulseResponseMatchesLongDoubleDesign) {
  const double fs = GetParam();
  const ResponseCase cases[] = {{kPeaking, 1000.0, 6.0, 0.71},
                                {kPeaking, 8000.0, -12.0, 4.0},
                                {kLowShelf, 200.0, 9.0, 0.71},
                                {kHighShelf, 6000.0, -9.0, 1.2}};
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.frequency << " Hz, " << c.gain
                                    << " dB, Q " << c.Q << ", " << fs << " Hz");
    const std::vector<double> got =
        ImpulseResponse(DesignedBand(c.type, c.frequency, c.gain, c.Q, fs), 4096);
    const std::vector<long double> want =
        ReferenceImpulse(Design(c.type, c.frequency, c.gain, c.Q, fs), 4096);
    double worst = 0.0;
    for (size_t n = 0; n < got.size(); ++n)
      worst = std::fmax(worst, std::fabs(got[n] - static_cast<double>(want[n])));
    EXPECT_LT(worst, 1e-13) << "impulse response departs from the long double design";
  }
}

// The defining gains of the three designs: the full gain at the centre of a peak and on the far
// side of a shelf, half of it (in dB) at a shelf's corner, unity where the filter does nothing.
// Both the spectrum of the impulse response and the closed-form magnitude must show them.
TEST_P(FilterResponse, MagnitudeHasTheDesignedGains) {
  const double fs = GetParam();
  // For 9 dB, full is 2.818 and half is its square root, 1.679, which is 4.5 dB.
  const double gain = 9.0, full = std::pow(10.0, gain / 20.0), half = std::pow(10.0, gain / 40.0);
  const double f = 2000.0, w0 = kTwoPi * f / fs, pi = kTwoPi / 2.0;
  const struct {
    int type;
    double w, expected;
    const char* where;
  } cases[] = {
      {kPeaking, w0, full, "peak centre"},
      {kPeaking, 0.0, 1.0, "peak at DC"},
      {kPeaking, pi, 1.0, "peak at Nyquist"},
      {kLowShelf, 0.0, full, "low shelf at DC"},
      {kLowShelf, w0, half, "low shelf corner"},
      {kLowShelf, pi, 1.0, "low shelf at Nyquist"},
      {kHighShelf, pi, full, "high shelf at Nyquist"},
      {kHighShelf, w0, half, "high shelf corner"},
      {kHighShelf, 0.0, 1.0, "high shelf at DC"},
  };
  for (const auto& c : cases) {
    const BandFilter band = DesignedBand(c.type, f, gain, 0.71, fs);
    EXPECT_NEAR(Magnitude(ImpulseResponse(band, 8192), c.w), c.expected, 1e-9)
        << c.where << " at " << fs << " Hz, impulse response";
    // The closed forms take Hz, so w is converted back: pi becomes fs / 2. They answer in dB, so
    // an expected gain of 1 turns into 0 dB.
    EXPECT_NEAR(BandMagnitudeDb(band, c.w * fs / kTwoPi), 20.0 * std::log10(c.expected), 1e-9)
        << c.where << " at " << fs << " Hz, closed form";
    EXPECT_NEAR(BandMagnitudeDbAtPhi(band, BandPhi(fs, c.w * fs / kTwoPi)),
                20.0 * std::log10(c.expected), 1e-9)
        << c.where << " at " << fs << " Hz, the cookbook's form";
  }
}

INSTANTIATE_TEST_SUITE_P(SampleRates, FilterResponse, testing::Values(44100.0, 96000.0));

// Jury's conditions for z^2 + (a1/a0) z + a2/a0: both poles strictly inside the unit circle.
bool Stable(const BandFilter& band) {
  // For the 1000 Hz peaking example at 48000 Hz, p1 is -1.86174 and p2 is 0.87780, so 1.86174 <
  // 1.87780 holds by a narrow margin: low frequencies put the poles close to z = 1.
  const long double p1 = static_cast<long double>(band.a1) / band.a0;
  const long double p2 = static_cast<long double>(band.a2) / band.a0;
  return std::isfinite(static_cast<double>(p1)) && std::fabs(p2) < 1.0L &&
         std::fabs(p1) < 1.0L + p2;
}

TEST(BandFilter, FrequencyAtOrAboveHalfTheRateIsDesignedJustBelowIt) {
  const double rates[] = {1000.0,  1234.567, 8000.0,   22050.0,  32000.0,
                          44100.0, 96000.0,  176400.3, 384000.0, 768000.0};
  for (double fs : rates) {
    // At exactly half the rate sin(w0) vanishes, alpha with it, and a2/a0 reaches 1, which puts
    // the poles on the unit circle. Above it alpha turns negative and they move outside. The limit
    // keeps w0 short of pi.
    const double limit = kNyquistDesignRatio * 0.5 * fs;
    for (double frequency : {20.0, 0.5 * limit, limit * 0.999, 0.5 * fs, 18805.9, 20000.0}) {
      for (int type : {kPeaking, kLowShelf, kHighShelf}) {
        for (double Q : {0.3, 0.71, 12.0}) {
          for (double gain : {-24.0, 0.0, 24.0}) {
            const BandFilter band = DesignedBand(type, frequency, gain, Q, fs);
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << frequency << " Hz at "
                                            << fs << " Hz, Q " << Q << ", " << gain << " dB");
            // The limit applies to w0 and not to the stored setting, so a later design at a higher
            // rate can still start from the frequency that was set.
            EXPECT_EQ(band.frequency, frequency) << "the set frequency must be kept";
            const double designed = frequency < limit ? frequency : limit;
            EXPECT_DOUBLE_EQ(band.w0, designed * kTwoPi / fs);
            EXPECT_TRUE(Stable(band)) << "poles on or outside the unit circle";
          }
        }
      }
    }
  }
}

// A band redesigned after each change of one setting, as automation moves them, has the
// coefficients of a band designed afresh with the settings it then holds.
TEST(BandFilter, RedesignAfterEachChangeIsAFreshDesign) {
  BandFilter band = DesignedBand(kPeaking, 1000.0, 3.0, 0.71);
  const struct {
    const char* what;
    void (*change)(BandFilter&);
  } steps[] = {
      {"gain", [](BandFilter& b) { b.gain = -7.5; }},
      {"frequency", [](BandFilter& b) { b.frequency = 250.0; }},
      {"Q", [](BandFilter& b) { b.Q = 4.0; }},
      {"type", [](BandFilter& b) { b.type = kLowShelf; }},
      {"sample rate", [](BandFilter& b) { b.sampleRate = 44100.0; }},
      {"frequency past the limit", [](BandFilter& b) { b.frequency = 30000.0; }},
      {"gain back", [](BandFilter& b) { b.gain = 3.0; }},
      {"type back", [](BandFilter& b) { b.type = kHighShelf; }},
  };
  // The changes accumulate, so their order matters: once the frequency is 30000 Hz at a rate of
  // 44100 Hz, the remaining steps are designed at the limit.
  for (const auto& step : steps) {
    step.change(band);
    UpdateCoefficients(band);
    const BandFilter fresh =
        DesignedBand(band.type, band.frequency, band.gain, band.Q, band.sampleRate);
    const double got[] = {band.A,  band.w0, band.alpha, band.b0, band.b1,
                          band.b2, band.a0, band.a1,    band.a2};
    const double want[] = {fresh.A,  fresh.w0, fresh.alpha, fresh.b0, fresh.b1,
                           fresh.b2, fresh.a0, fresh.a1,    fresh.a2};
    // Equality is exact because both bands are designed from identical settings; a value left over
    // from an earlier setting would show as a difference.
    for (size_t i = 0; i < std::size(got); ++i)
      EXPECT_EQ(got[i], want[i]) << "after the " << step.what << " changed: value " << i;
  }
  // The band still holds 30000 Hz, past half its rate, so this design differs from the limited
  // one. No setting changes before the next UpdateCoefficients, which must therefore redo the
  // design even when the settings are the ones it last saw.
  DesignAtSetFrequency(band);
  const BandFilter limited =
      DesignedBand(band.type, band.frequency, band.gain, band.Q, band.sampleRate);
  UpdateCoefficients(band);
  EXPECT_EQ(band.b0, limited.b0) << "the design at the limit after one at the set frequency";
  EXPECT_EQ(band.w0, limited.w0);
}
