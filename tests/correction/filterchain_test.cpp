// The bands as a PipeWire filter-chain: which versions take a shelf's Q, what the export makes of
// a shelf that an older one cannot take, and the config's own text.
#include "correction/EqCurve.h"
#include "correction/FilterChain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};
const CorrectionSettings kAt48k{48000.0};
// One over the square root of two, the Butterworth Q. Tests compare against it exactly, so it
// carries all the digits of a double.
const double kFixedQ = 0.70710678118654752;

// Wraps the array so that a function can return it by value.
struct Bands {
  BandSetting bands[kBandCount];
};

Bands LowShelfAndBell(double shelfQ) {
  Bands b;
  b.bands[0] = BandSetting{true, FilterKind::LowShelf, 105.0, 6.5, shelfQ};
  b.bands[4] = BandSetting{true, FilterKind::Peaking, 2000.0, -3.0, 2.0};
  // A band that is off but has settings of its own, to see whether these survive unchanged.
  b.bands[kBandCount - 1] = BandSetting{false, FilterKind::HighShelf, 10000.0, 0.0, 0.71};
  return b;
}

// Largest difference between two sets of bands and outs, on a fine logarithmic grid.
double LargestDifferenceDb(const BandPlan& plan, const Bands& wanted, double wantedOut) {
  double largest = 0.0;
  // Each step is 0.2 percent, which puts about 3,450 points between 20 Hz and 20 kHz, evenly
  // spaced by ratio.
  for (double f = 20.0; f <= 20000.0; f *= 1.002)
    largest = std::max(largest, std::fabs(CurveDb(plan.bands, 48000.0, f) + plan.out -
                                          CurveDb(wanted.bands, 48000.0, f) - wantedOut));
  return largest;
}

TEST(FilterChain, ReadsVersionsAndKnowsWhichShelvesTakeQ) {
  // The switch comes at 1.3.81. The numbers compare from the left, so 0.3.85 is older despite its
  // larger last part. Two parts are enough, but the whole text must fit: a trailing space, a
  // leading letter, a sign or a fourth part is refused.
  const struct {
    const char* text;
    bool valid;
    bool shelvesTakeQ;
  } cases[] = {
      {"0.3.65", true, false},     {"1.3.80", true, false}, {"1.3.81", true, true},
      {"1.4", true, true},         {"1.4.2", true, true},   {"0.3.85", true, false},
      {"2.0.0", true, true},       {"", false, false},      {"1", false, false},
      {"1.", false, false},        {"1.4.", false, false},  {"1.4.2.1", false, false},
      {"v1.4", false, false},      {"1.4 ", false, false},  {"1.-4", false, false},
      {"1234567.1", false, false},
  };
  for (const auto& c : cases) {
    PipeWireVersion version;
    ASSERT_EQ(ReadPipeWireVersion(c.text, version), c.valid) << '"' << c.text << '"';
    // After a failed read the version means nothing, so only valid ones are asked about.
    if (c.valid) {
      EXPECT_EQ(ShelvesTakeQ(version), c.shelvesTakeQ) << c.text;
    }
  }
}

TEST(FilterChain, NewerVersionsTakeTheBandsAsTheyAre) {
  // A Q of 2.5 is far from the Butterworth value, so silently replacing it would show in the
  // comparison.
  const Bands wanted = LowShelfAndBell(2.5);
  Correction c;
  ASSERT_TRUE(CorrectionForFilterChain(wanted.bands, -4.0, kAt48k, kLimits, true, c)) << c.error;
  EXPECT_FALSE(c.fitted);
  for (int i = 0; i < kBandCount; ++i) {
    const BandSetting& a = c.plan.bands[i];
    const BandSetting& b = wanted.bands[i];
    EXPECT_TRUE(a.on == b.on && a.kind == b.kind && a.frequency == b.frequency &&
                a.gain == b.gain && a.q == b.q)
        << "band " << i + 1;
  }
  EXPECT_EQ(c.plan.out, -4.0);
}

TEST(FilterChain, ABandAboveTheDesignLimitIsWrittenWhereThePlugInDesignsIt) {
  Bands wanted = LowShelfAndBell(kFixedQ);
  // At a rate of 32 kHz half the rate is 16 kHz, so a band at 20 kHz cannot be built there. It
  // moves to 0.99 * 16000 = 15840 Hz.
  wanted.bands[4].frequency = 20000.0;
  Correction c;
  ASSERT_TRUE(
      CorrectionForFilterChain(wanted.bands, 0.0, CorrectionSettings{32000.0}, kLimits, true, c));
  EXPECT_DOUBLE_EQ(c.plan.bands[4].frequency, 0.99 * 16000.0);
}

TEST(FilterChain, OlderVersionsGetShelvesOfTheirQAndAFitWhereTheCurveChanges) {
  // The Butterworth Q needs nothing, the plug-in's default 0.71 hardly a change, 2.5 a fit.
  for (double shelfQ : {kFixedQ, 0.71, 2.5}) {
    const Bands wanted = LowShelfAndBell(shelfQ);
    Correction c;
    ASSERT_TRUE(CorrectionForFilterChain(wanted.bands, -6.0, kAt48k, kLimits, false, c))
        << shelfQ << ": " << c.error;
    // The rule is exact: 0.71 is close to the fixed Q but not equal, so it already counts as
    // fitted.
    EXPECT_EQ(c.fitted, shelfQ != kFixedQ) << shelfQ;
    for (const BandSetting& band : c.plan.bands)
      if (band.on && band.kind != FilterKind::Peaking) {
        EXPECT_EQ(band.q, kFixedQ) << "a shelf keeps the Q that PipeWire gives it";
      }
    // Measured here independently of the reported deviation. The 0.002 dB allowed between the two
    // leaves room for the peak falling between grid points.
    const double difference = LargestDifferenceDb(c.plan, wanted, -6.0);
    EXPECT_LE(difference, kDefaultMaxDeviationDb) << shelfQ;
    EXPECT_NEAR(difference, c.deviation.maxDb, 0.002) << "the deviation reported is the real one";
  }
}

TEST(FilterChain, AShelfNoFitCanFollowIsRefusedOrWithLenientAccepted) {
  Bands wanted;
  // Occupies all twelve bands with narrow bells, leaving none free to make up for the shelf. They
  // stand 0.8 octaves apart, from 30 Hz to about 13.4 kHz; band 1 is then replaced by the steep
  // shelf.
  for (BandSetting& band : wanted.bands)
    band = BandSetting{true, FilterKind::Peaking, 1000.0, 6.0, 8.0};
  for (int i = 0; i < kBandCount; ++i)
    wanted.bands[i].frequency = 30.0 * std::pow(2.0, i * 0.8);
  wanted.bands[0] = BandSetting{true, FilterKind::LowShelf, 200.0, -24.0, 12.0};
  CorrectionSettings settings = kAt48k;
  Correction c;
  ASSERT_FALSE(CorrectionForFilterChain(wanted.bands, 0.0, settings, kLimits, false, c));
  EXPECT_EQ(c.error.rfind("PipeWire before 1.3.81 gives its shelves Q 0.707, not band 1's low "
                          "shelf of Q 12; the closest fit of the twelve bands has a largest "
                          "deviation ",
                          0),
            0u)
      << c.error;
  // The refusal names the limit that was exceeded as well as the deviation reached.
  EXPECT_NE(c.error.find(", beyond 0.1 dB"), std::string::npos) << c.error;
  settings.lenient = true;
  ASSERT_TRUE(CorrectionForFilterChain(wanted.bands, 0.0, settings, kLimits, false, c));
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_NE(c.warnings[0].find("; accepted"), std::string::npos) << c.warnings[0];
}

TEST(FilterChain, ConfigChainsTheBandsThatAreOnIntoAPassiveSink) {
  BandPlan plan;
  plan.bands[0] = BandSetting{true, FilterKind::LowShelf, 105.0, 6.5, kFixedQ};
  // Off in spite of its gain of 3 dB, so the chain has to go straight from band 1 to band 5.
  plan.bands[3] = BandSetting{false, FilterKind::Peaking, 500.0, 3.0, 1.0};
  // Fractions check that numbers are written in full, while whole values elsewhere appear without
  // a decimal point.
  plan.bands[4] = BandSetting{true, FilterKind::Peaking, 2000.5, -3.25, 2.0};
  plan.bands[kBandCount - 1] = BandSetting{true, FilterKind::HighShelf, 10000.0, -2.0, kFixedQ};
  plan.out = -6.1;
  const std::string config = FilterChainConfig(plan);
  // Excerpts that must each appear word for word; their order relative to one another is not
  // tested. The output gain is a high shelf at 0 Hz, which lifts or lowers the whole spectrum
  // alike. Three bands and the gain make four nodes, joined by three links.
  const char* const expected[] = {
      "context.modules = [\n  { name = libpipewire-module-filter-chain\n",
      "        nodes = [\n"
      "          { type = builtin name = band1 label = bq_lowshelf control = { \"Freq\" = 105 "
      "\"Q\" = 0.7071067811865476 \"Gain\" = 6.5 } }\n"
      "          { type = builtin name = band5 label = bq_peaking control = { \"Freq\" = 2000.5 "
      "\"Q\" = 2 \"Gain\" = -3.25 } }\n"
      "          { type = builtin name = band12 label = bq_highshelf control = { \"Freq\" = 10000 "
      "\"Q\" = 0.7071067811865476 \"Gain\" = -2 } }\n"
      "          { type = builtin name = out label = bq_highshelf control = { \"Freq\" = 0 "
      "\"Q\" = 0.7071067811865476 \"Gain\" = -6.1 } }\n"
      "        ]\n",
      "        links = [\n"
      "          { output = \"band1:Out\" input = \"band5:In\" }\n"
      "          { output = \"band5:Out\" input = \"band12:In\" }\n"
      "          { output = \"band12:Out\" input = \"out:In\" }\n"
      "        ]\n",
      "      audio.channels = 2\n      audio.position = [ FL FR ]\n",
      "      capture.props = {\n        node.name = \"quillmoor_export\"\n"
      "        media.class = Audio/Sink\n      }\n",
      "      playback.props = {\n        node.name = \"quillmoor_export.output\"\n"
      "        node.passive = true\n      }\n",
  };
  for (const char* part : expected)
    EXPECT_NE(config.find(part), std::string::npos) << "missing:\n" << part << "\nin:\n" << config;
  EXPECT_EQ(config.find("target.object"), std::string::npos)
      << "the session manager chooses the output";

  // Nothing on: the output gain alone, with nothing to link.
  const std::string gainOnly = FilterChainConfig(BandPlan());
  // The gain node stays even with no band on, so the chain is never empty, and a single node
  // leaves the link list blank.
  EXPECT_EQ(gainOnly.find("name = band"), std::string::npos);
  EXPECT_NE(gainOnly.find("name = out label = bq_highshelf"), std::string::npos);
  EXPECT_NE(gainOnly.find("links = [\n        ]\n"), std::string::npos) << gainOnly;
}

} // namespace
