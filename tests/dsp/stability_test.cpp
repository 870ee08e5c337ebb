// Any rate a host may pick, with every parameter at an end of its range, must leave every band
// stable: outputs finite and never subnormal, whatever the block sizes. Driven through clap_entry.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr uint32_t kMaxFrames = 32768;

// Switches, types, frequencies, gains, Qs and the output gain, each at 0 or 1 (normalised).
void AddRangeEnds(InputEvents& events, std::mt19937& random) {
  std::bernoulli_distribution end(0.5);
  using namespace ParamId;
  for (int band = 1; band <= kNumBands; ++band)
    events.Add(ParamValueEvent(0, BandOn(band), end(random) ? 1.0 : 0.0));
  for (clap_id id : {kTypeBand1, kTypeBand12, kOut})
    events.Add(ParamValueEvent(0, id, end(random) ? 1.0 : 0.0));
  for (int band = 1; band <= kNumBands; ++band)
    for (clap_id id : {BandFreq(band), BandGain(band), BandQ(band)})
      events.Add(ParamValueEvent(0, id, end(random) ? 1.0 : 0.0));
}

// Loud noise, tiny noise, silence in which the tails decay: what makes a band blow up or underflow.
void FillInput(AudioPort64& in, uint32_t frames, int kind, std::mt19937& random) {
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double scale = kind == 0 ? 1.0 : kind == 1 ? 1e-300 : 0.0;
  for (uint32_t c = 0; c < 2; ++c) {
    for (uint32_t i = 0; i < frames; ++i)
      in.Channel(c)[i] = scale * noise(random);
  }
}

} // namespace

TEST(BandStability, EveryRateAndRangeEndGivesFiniteNormalOutput) {
  const double rates[] = {1000.0,   1411.2,  8000.0,   22050.0,  32000.0,  44100.0,  48000.0,
                          88200.25, 96000.0, 192000.0, 352800.0, 705600.5, 768000.0, 12345.678};
  std::mt19937 random(2024);
  std::uniform_int_distribution<uint32_t> frames(1, kMaxFrames);
  AudioPort64 in(2, kMaxFrames), out(2, kMaxFrames);
  for (double rate : rates) {
    TestHost host;
    TestPlugin plugin(host);
    ASSERT_TRUE(plugin.Ready(rate, kMaxFrames)) << "activation at " << rate << " Hz";
    for (int block = 0; block < 6; ++block) {
      InputEvents events;
      if (block % 3 == 0)
        AddRangeEnds(events, random);
      OutputEvents pushed;
      const uint32_t n = frames(random);
      FillInput(in, n, block % 3, random);
      clap_process process = MakeProcess(n, in, out, events, pushed);
      ASSERT_TRUE(Processed(plugin->process(plugin.Get(), &process)));
      for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < n; ++i) {
          const double y = out.Channel(c)[i];
          ASSERT_TRUE(std::isfinite(y) && std::fpclassify(y) != FP_SUBNORMAL)
              << "output " << y << " at " << rate << " Hz, block " << block << " of " << n
              << " frames, channel " << c + 1 << ", frame " << i;
        }
      }
    }
  }
}
