// The audio path as a host drives it: before and after activation, bypass and output gain, bands
// switched off and on, sample-rate changes and the host's reset.
#include "tests/plugin/PlugDriver.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace ParamId;

// Host values of the gain parameters: -24..24 dB and the output's -12..12 dB, linear.
double GainValue(double dB) {
  // For 12 dB this gives 36 / 48 = 0.75.
  return (dB + 24.0) / 48.0;
}
double OutValue(double dB) {
  // For -6 dB this gives 6 / 24 = 0.25.
  return (dB + 12.0) / 24.0;
}

std::vector<ParamChange> AllBandsOff() {
  std::vector<ParamChange> changes;
  for (int band = 1; band <= kNumBands; ++band)
    changes.push_back({BandOn(band), 0.0});
  return changes;
}

// Every band boosted by 12 dB, "out" at +12 dB: nothing of it may reach the audio before activate.
std::vector<ParamChange> Boosted() {
  std::vector<ParamChange> changes;
  for (int band = 1; band <= kNumBands; ++band)
    changes.push_back({BandGain(band), GainValue(12.0)});
  changes.push_back({kOut, 1.0});
  return changes;
}

// Exact comparison without a tolerance, stopping at the first difference. A failed ASSERT leaves
// just this function; the calling test carries on.
void ExpectSame(const Stereo& actual, const Stereo& expected, const char* what) {
  ASSERT_EQ(actual.first.size(), expected.first.size());
  for (size_t i = 0; i < actual.first.size(); ++i) {
    ASSERT_EQ(actual.first[i], expected.first[i]) << what << ", channel 1, frame " << i;
    ASSERT_EQ(actual.second[i], expected.second[i]) << what << ", channel 2, frame " << i;
  }
}

TEST(QuillmoorPluginProcess, PassesAudioThroughUntilActivated) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  driver.Flush(Boosted());
  const Stereo in = Noise(256);
  ExpectSame(driver.Process(in), in, "before activate");
}

TEST(QuillmoorPluginProcess, BypassKeepsOnlyTheOutputGain) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Ready(48000.0, 512));
  driver.Flush(Boosted());
  const Stereo in = Noise(512);
  // Both changes arrive with the block and must hold from its first frame. The -6 dB replaces the
  // +12 dB flushed before, and none of the bands' boost may remain.
  const Stereo out = driver.Process(in, {{kBypass, 1.0}, {kOut, OutValue(-6.0)}});
  // -6 dB as an amplitude factor is 10^(-6/20).
  const double factor = std::pow(10.0, -0.3);
  ASSERT_NEAR(factor, 0.5011872, 1e-7);
  for (size_t i = 0; i < in.first.size(); ++i) {
    // Exact equality allows one multiplication by this very factor and no other arithmetic on the
    // sample.
    ASSERT_EQ(out.first[i], in.first[i] * factor) << "channel 1, frame " << i;
    ASSERT_EQ(out.second[i], in.second[i] * factor) << "channel 2, frame " << i;
  }
}

TEST(QuillmoorPluginProcess, AllBandsOffAtZeroDecibelsIsExact) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Ready(44100.0, 512));
  std::vector<ParamChange> changes = AllBandsOff();
  // A gain set on a band that is off must not be heard.
  changes.push_back({BandGain(3), GainValue(9.0)});
  const Stereo in = Noise(512);
  ExpectSame(driver.Process(in, changes), in, "all bands off");
}

TEST(QuillmoorPluginProcess, DefaultBandsAreTransparentUpToRounding) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Ready(48000.0, 512));
  const Stereo in = Noise(512);
  const Stereo out = driver.Process(in);
  for (size_t i = 0; i < in.first.size(); ++i) {
    // The bands are on at 0 dB and still compute, so rounding is allowed here, unlike with all
    // bands off.
    ASSERT_NEAR(out.first[i], in.first[i], 1e-12) << "frame " << i;
    ASSERT_NEAR(out.second[i], in.second[i], 1e-12) << "frame " << i;
  }
}

// Band 4 boosted, every other band off: an impulse rings in band 4's history.
std::vector<ParamChange> OnlyBand4Boosted() {
  std::vector<ParamChange> changes = AllBandsOff();
  // Has to follow AllBandsOff, which switched band 4 off in the same list: the later change wins.
  changes.push_back({BandOn(4), 1.0});
  changes.push_back({BandGain(4), GainValue(12.0)});
  // The top of the Q range, 12, makes the band narrow and its ringing long enough to reach the
  // next block.
  changes.push_back({BandQ(4), 1.0});
  return changes;
}

TEST(QuillmoorPluginProcess, BandSwitchedOffFreezesItsHistoryAndResumesFromIt) {
  // Both get the same first block. Then paused runs one extra silent block with the band off, so
  // its third block has to equal steady's second.
  PlugDriver paused, steady;
  ASSERT_TRUE(paused.plugin.Ready(48000.0, 64));
  ASSERT_TRUE(steady.plugin.Ready(48000.0, 64));
  // An impulse of height 0 is plain silence.
  const Stereo impulse = Impulse(64), silence = Impulse(64, 0.0);
  const Stereo ring = paused.Process(impulse, OnlyBand4Boosted());
  ExpectSame(steady.Process(impulse, OnlyBand4Boosted()), ring, "same start");

  ExpectSame(paused.Process(silence, {{BandOn(4), 0.0}}), silence, "band off, only silence");
  const Stereo resumed = paused.Process(silence, {{BandOn(4), 1.0}});
  const Stereo continued = steady.Process(silence);
  // With a tail already at zero, the comparison below would hold even if the history had been
  // lost.
  ASSERT_NE(continued.first[0], 0.0) << "the band's tail is expected to ring on";
  ExpectSame(resumed, continued, "switched on again, the tail continues where it stopped");
}

TEST(QuillmoorPluginProcess, SampleRateChangeKeepsSettingsAndRedesignsBands) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const double freq = driver.ValueOf(BandFreq(4), "1000");
  driver.Flush({{BandFreq(4), freq}, {BandGain(4), GainValue(12.0)}});
  ASSERT_TRUE(driver.plugin.Activate(48000.0, 256));
  const Stereo at48 = driver.Process(Impulse(256), OnlyBand4Boosted());
  // CLAP allows activate only on an inactive plug-in, so a new rate needs this call first.
  driver.plugin.Deactivate();

  ASSERT_TRUE(driver.plugin.Activate(96000.0, 256));
  // Sends no changes: the settings have to come from before the re-activation.
  const Stereo at96 = driver.Process(Impulse(256));
  double value = -1.0;
  ASSERT_TRUE(driver.plugin.Params()->get_value(driver.plugin.Get(), BandFreq(4), &value));
  EXPECT_EQ(value, freq) << "the frequency parameter changed with the sample rate";
  // Unchanged coefficients would give the same samples frame by frame, whatever the rate is
  // called.
  EXPECT_TRUE(at96 != at48) << "the band was not redesigned for 96 kHz";

  // A fresh instance activated at 96 kHz with the same settings gives the same response.
  PlugDriver fresh;
  ASSERT_TRUE(fresh.plugin.Init());
  fresh.Flush({{BandFreq(4), freq}, {BandGain(4), GainValue(12.0)}});
  ASSERT_TRUE(fresh.plugin.Activate(96000.0, 256));
  // The fresh instance has no past, so equality also shows that nothing of the 48 kHz tail leaked
  // into at96.
  ExpectSame(fresh.Process(Impulse(256), OnlyBand4Boosted()), at96, "96 kHz design");
}

TEST(QuillmoorPluginProcess, ReactivationAndResetStartFromCleanHistories) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  driver.Flush(OnlyBand4Boosted());
  ASSERT_TRUE(driver.plugin.Activate(48000.0, 256));
  const Stereo in = Noise(256);
  const Stereo first = driver.Process(in);
  // Shows that history alters the output; without that, the two comparisons below would prove
  // nothing.
  ASSERT_TRUE(driver.Process(in) != first) << "expected the history to carry over";

  driver.plugin.Deactivate();
  ASSERT_TRUE(driver.plugin.Activate(48000.0, 256));
  ExpectSame(driver.Process(in), first, "re-activated with the same rate and block size");

  // Leaves a history behind for the reset to clear, this time without deactivating.
  driver.Process(in);
  driver.plugin->reset(driver.plugin.Get());
  ExpectSame(driver.Process(in), first, "after the host's reset");
}

TEST(QuillmoorPluginProcess, EveryRateGivesFiniteOutputWithBandsAtTheirExtremes) {
  // Band 12's default 18805.9 Hz lies above half of 32 kHz; at 1 kHz most bands do.
  const double rates[] = {1000.0, 22050.0, 32000.0, 44100.0, 192000.0, 768000.0};
  for (const double rate : rates) {
    PlugDriver driver;
    ASSERT_TRUE(driver.plugin.Ready(rate, 1024));
    std::vector<ParamChange> changes = Boosted();
    // Odd bands get the highest Q and even bands the lowest, on top of the 12 dB boost of each.
    for (int band = 1; band <= kNumBands; ++band)
      changes.push_back({BandQ(band), band % 2 ? 1.0 : 0.0});
    changes.push_back({kTypeBand1, 1.0});
    driver.Process(Noise(1024), changes);
    // The checked block runs on the history of the one before, so a filter that has blown up there
    // shows here.
    const Stereo out = driver.Process(Noise(1024, 2));
    for (size_t i = 0; i < out.first.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.first[i]) && std::isfinite(out.second[i]))
          << "rate " << rate << ", frame " << i;
    }
  }
}

TEST(QuillmoorPluginProcess, EmptyBlockWritesNothing) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Ready(48000.0, 64));
  AudioPort64 in(2, 4), out(2, 4);
  // A marker in a buffer with room for 4 frames; a block that ignored its length of 0 would
  // overwrite it.
  out.Channel(0)[0] = 7.0;
  InputEvents events;
  OutputEvents pushed;
  const clap_process process = MakeProcess(0, in, out, events, pushed);
  EXPECT_EQ(driver.plugin->process(driver.plugin.Get(), &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(out.Channel(0)[0], 7.0) << "a block of 0 frames wrote to the output";
}

} // namespace
