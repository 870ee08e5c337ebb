// Idle costs nothing: once the input is silent and what is left of the tail has died away, the
// plug-in answers CLAP_PROCESS_SLEEP with its outputs marked constant, and wakes on the next input.
// Held against the plain loop that never sleeps, over both port widths, with a host that keeps
// calling and one that lets the plug-in sleep; bypass freezes the bands' histories, which must
// ring on when it is switched off in the silence.
#include "dsp/BandCascade.h"
#include "dsp/BandTypes.h"
#include "framework/Denormals.h"
#include "tests/support/DesignedBand.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
constexpr double kFrequency[kNumBands] = {20.0,    72.6497, 144.388, 263.301, 462.128, 794.981,
                                          1352.78, 2289.41, 3866.88, 6534.13, 11065.5, 18805.9};

double GainDb(int k) {
  return k % 2 == 0 ? 3.0 : -3.0;
}

// What one block of the run holds: noise or silence in, and an event at its first frame.
struct Step {
  bool noise;
  int bypass = -1; // -1: no event; 0 or 1: "bypassEQ" set at frame 0
};

// The plain loop over the same blocks, never sleeping: the default frequencies and Q, the gains
// the run sets, the twelfth band peaking.
class NeverSleeping {
public:
  explicit NeverSleeping(double outDb) : mOutDb(outDb) {
    for (int k = 0; k < kNumBands; ++k)
      mBands[k] = DesignedBand(kPeaking, kFrequency[k], GainDb(k), 0.71, kRate);
  }
  void Run(std::vector<double>* io, const Step& step) {
    if (step.bypass >= 0)
      mBypass = step.bypass == 1;
    double* p[2] = {io[0].data(), io[1].data()};
    const uint8_t on[kNumBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ScopedDenormalFlush flush;
    ProcessCascadeReference(mBands, on, mBypass, mOutDb, p, p, int(io[0].size()));
  }

private:
  BandFilter mBands[kNumBands];
  double mOutDb;
  bool mBypass = false;
};

struct Case {
  const char* what;
  bool hostSleeps; // the host stops calling while the plug-in sleeps and the input is silent
  double outDb;
  std::vector<Step> steps;
};

std::vector<Step> Repeat(int n, Step step) {
  return std::vector<Step>(size_t(n), step);
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const std::vector<Step>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

template <class Sample> void CheckAgainstNeverSleeping(const Case& c, const char* width) {
  const std::string what = std::string(c.what) + ", " + width;
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(kRate, kBlock)) << what;
  const auto* tail = plugin.Ext<clap_plugin_tail>(CLAP_EXT_TAIL);
  ASSERT_NE(tail, nullptr) << what;
  NeverSleeping reference(c.outDb);
  AudioPort<Sample> in(2, kBlock), out(2, kBlock);
  std::mt19937 random(17);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  bool asleep = false, sleptOnce = false;
  long silentFrames = 0;
  for (size_t b = 0; b < c.steps.size(); ++b) {
    const Step& step = c.steps[b];
    std::vector<double> want[2];
    for (uint32_t ch = 0; ch < 2; ++ch) {
      for (uint32_t i = 0; i < kBlock; ++i)
        in.Channel(ch)[i] = step.noise ? Sample(noise(random)) : Sample(0);
      want[ch].assign(in.Channel(ch), in.Channel(ch) + kBlock);
    }
    reference.Run(want, step);
    InputEvents events;
    if (b == 0) {
      events.Add(ParamValueEvent(0, ParamId::kTypeBand12, 1.0));
      for (int k = 0; k < kNumBands; ++k)
        events.Add(ParamValueEvent(0, ParamId::BandGain(k + 1), (GainDb(k) + 24.0) / 48.0));
      events.Add(ParamValueEvent(0, ParamId::kOut, (c.outDb + 12.0) / 24.0));
    }
    if (step.bypass >= 0)
      events.Add(ParamValueEvent(0, ParamId::kBypass, step.bypass));
    silentFrames = step.noise ? 0 : silentFrames + kBlock;
    const bool called = !(c.hostSleeps && asleep && !step.noise && events.Count() == 0);
    if (called) {
      out.Buffer()->constant_mask = 0;
      OutputEvents pushed;
      clap_process process = MakeProcess(kBlock, in, out, events, pushed);
      const clap_process_status status = plugin->process(plugin.Get(), &process);
      ASSERT_TRUE(step.noise ? status == CLAP_PROCESS_CONTINUE : Processed(status))
          << what << ": block " << b << " answered " << status;
      if (asleep && status == CLAP_PROCESS_SLEEP) {
        EXPECT_EQ(out.Buffer()->constant_mask, 3u)
            << what << ": block " << b << " of a sleeping plug-in is not marked constant";
      }
      if (status != CLAP_PROCESS_SLEEP) {
        EXPECT_EQ(out.Buffer()->constant_mask, 0u) << what << ": block " << b;
      }
      if (status == CLAP_PROCESS_SLEEP && !asleep && step.bypass < 0 && !sleptOnce) {
        EXPECT_LE(silentFrames, long(tail->get(plugin.Get())) + long(kBlock))
            << what << ": slept later than the tail it announced";
      }
      asleep = status == CLAP_PROCESS_SLEEP;
      sleptOnce = sleptOnce || asleep;
    } else {
      for (uint32_t ch = 0; ch < 2; ++ch)
        std::fill(out.Channel(ch), out.Channel(ch) + kBlock, Sample(0));
    }
    for (uint32_t ch = 0; ch < 2; ++ch) {
      for (uint32_t i = 0; i < kBlock; ++i) {
        const Sample got = out.Channel(ch)[i];
        const double expected = want[ch][i];
        ASSERT_LE(std::fabs(double(got) - double(Sample(expected))), 1e-15)
            << what << ": block " << b << ", channel " << ch + 1 << ", frame " << i;
        // Where the never-sleeping run still has a tail worth the name, and everywhere on
        // 32-bit ports once it is gone, the bits are the same.
        if (std::fabs(expected) >= 1e-15 && (sizeof(Sample) == 4 || !sleptOnce)) {
          ASSERT_EQ(got, Sample(expected))
              << what << ": block " << b << ", channel " << ch + 1 << ", frame " << i;
        }
      }
    }
  }
  EXPECT_TRUE(sleptOnce) << what << ": never slept";
}

} // namespace

TEST(Sleep, SleepsInSilenceAndWakesAsTheNeverSleepingRunGoesOn) {
  const Step noise{true}, silence{false};
  const Case cases[] = {
      {"host keeps calling", false, 0.0,
       Join({Repeat(20, noise), Repeat(150, silence), Repeat(20, noise), Repeat(10, silence)})},
      {"host lets it sleep", true, 0.0,
       Join({Repeat(20, noise), Repeat(150, silence), Repeat(20, noise)})},
      {"bypassed in the tail, then not", true, 6.0,
       Join({Repeat(10, noise),
             {Step{true, 1}},
             Repeat(5, silence),
             {Step{false, 0}},
             Repeat(150, silence),
             Repeat(10, noise)})},
  };
  for (const Case& c : cases) {
    CheckAgainstNeverSleeping<double>(c, "64-bit ports");
    CheckAgainstNeverSleeping<float>(c, "32-bit ports");
  }
}

TEST(Sleep, SilenceFromTheStartSleepsAtOnceWithConstantOutputs) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(kRate, kBlock));
  for (const bool bypass : {false, true}) {
    AudioPort32 in(2, kBlock), out(2, kBlock);
    for (uint32_t ch = 0; ch < 2; ++ch)
      std::fill(out.Channel(ch), out.Channel(ch) + kBlock, 0.5f);
    InputEvents events;
    events.Add(ParamValueEvent(0, ParamId::kBypass, bypass));
    events.Add(ParamValueEvent(0, ParamId::kOut, 1.0));
    OutputEvents pushed;
    clap_process process = MakeProcess(kBlock, in, out, events, pushed);
    EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_SLEEP) << bypass;
    EXPECT_EQ(out.Buffer()->constant_mask, 3u) << bypass;
    for (uint32_t ch = 0; ch < 2; ++ch)
      for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(out.Channel(ch)[i], 0.0f) << "bypass " << bypass << ", frame " << i;
    // A host that marks its input constant at zero is believed without a look at every frame.
    in.Channel(0)[kBlock - 1] = 1.0f;
    in.Buffer()->constant_mask = 3;
    EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_SLEEP) << bypass;
    in.Buffer()->constant_mask = 0;
    EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE)
        << bypass << ": one sample wakes it";
    in.Channel(0)[kBlock - 1] = 0.0f;
  }
}

TEST(Sleep, TheTailIsTheCascadesDecay) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(kRate, kBlock));
  const auto* tail = plugin.Ext<clap_plugin_tail>(CLAP_EXT_TAIL);
  ASSERT_NE(tail, nullptr);
  const uint32_t defaults = tail->get(plugin.Get());
  EXPECT_GT(defaults, 2u * kNumBands);
  EXPECT_LT(defaults, uint32_t(kRate * 10));
  // The tail is measured again once the bands hold still for a block.
  const auto after = [&](std::vector<clap_event_param_value> changes) {
    InputEvents events(changes), none;
    AudioPort64 in(2, kBlock), out(2, kBlock);
    in.Channel(0)[0] = 1.0;
    OutputEvents pushed;
    clap_process process = MakeProcess(kBlock, in, out, events, pushed);
    plugin->process(plugin.Get(), &process);
    process = MakeProcess(kBlock, in, out, none, pushed);
    plugin->process(plugin.Get(), &process);
    return tail->get(plugin.Get());
  };
  // A sharper low band rings longer; bypass leaves nothing but the input's own frame.
  EXPECT_GT(after({ParamValueEvent(0, ParamId::BandQ(1), 1.0)}), defaults);
  EXPECT_EQ(after({ParamValueEvent(0, ParamId::kBypass, 1.0)}), 0u);
  EXPECT_EQ(host.tailChangedCount, 2);
}
