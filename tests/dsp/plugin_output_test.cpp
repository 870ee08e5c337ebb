// The built plug-in, driven through clap_entry, gives the plain reference loop's output to the bit
// for the settings a host sends, over odd block lengths, separate and shared buffers, with
// automation inside the block taking effect at its own frame.
#include "dsp/BandCascade.h"
#include "dsp/BandTypes.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include "framework/Denormals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kMaxFrames = 2048;

// Host values whose plain values are exact: range ends for the exponential frequency and Q,
// whole decibels for the linear gains.
struct Settings {
  uint8_t on[kNumBands];
  bool lowShelf1, peaking12, bypass;
  bool frequencyAtTop[kNumBands], qAtTop[kNumBands];
  int gainDb[kNumBands], outDb;
};

// The result depends only on the state of the generator, so a fixed seed repeats the same
// settings. Adding or moving a draw changes all that follow.
Settings RandomSettings(std::mt19937& random) {
  std::bernoulli_distribution coin(0.5);
  std::uniform_int_distribution<int> gain(-24, 24), out(-12, 12);
  Settings s;
  for (int k = 0; k < kNumBands; ++k) {
    // Either of two coins will do, so a band is on three times in four and most draws exercise a
    // long cascade.
    s.on[k] = coin(random) || coin(random);
    s.frequencyAtTop[k] = coin(random);
    s.qAtTop[k] = coin(random);
    s.gainDb[k] = gain(random);
  }
  // Bypass needs one coin to fail and the next to succeed, which happens one time in four.
  s.lowShelf1 = coin(random), s.peaking12 = coin(random), s.bypass = !coin(random) && coin(random);
  s.outDb = out(random);
  return s;
}

// Hosts send values from 0 to 1, so plain values are mapped back: a gain of -24 dB becomes 0, 0 dB
// becomes 0.5 and 24 dB becomes 1. Apply must set the matching plain values, or the two sides
// drift apart.
void AddEvents(const Settings& s, InputEvents& events) {
  for (int k = 0; k < kNumBands; ++k) {
    const int band = k + 1;
    events.Add(ParamValueEvent(0, ParamId::BandOn(band), s.on[k]));
    events.Add(ParamValueEvent(0, ParamId::BandFreq(band), s.frequencyAtTop[k] ? 1.0 : 0.0));
    events.Add(ParamValueEvent(0, ParamId::BandGain(band), (s.gainDb[k] + 24) / 48.0));
    events.Add(ParamValueEvent(0, ParamId::BandQ(band), s.qAtTop[k] ? 1.0 : 0.0));
  }
  events.Add(ParamValueEvent(0, ParamId::kTypeBand1, s.lowShelf1));
  events.Add(ParamValueEvent(0, ParamId::kTypeBand12, s.peaking12));
  events.Add(ParamValueEvent(0, ParamId::kOut, (s.outDb + 12) / 24.0));
  events.Add(ParamValueEvent(0, ParamId::kBypass, s.bypass));
}

// The same settings on the reference's bands; the histories stay as they are.
void Apply(const Settings& s, BandFilter* bands) {
  for (int k = 0; k < kNumBands; ++k) {
    BandFilter& band = bands[k];
    band.sampleRate = kRate;
    band.frequency = s.frequencyAtTop[k] ? 20000.0 : 20.0;
    band.gain = s.gainDb[k];
    band.Q = s.qAtTop[k] ? 12.0 : 0.3;
    if (k == 0)
      band.type = Band1Type(s.lowShelf1);
    if (k == kNumBands - 1)
      band.type = Band12Type(s.peaking12);
    UpdateCoefficients(band);
  }
}

// One parameter of s moved to another exact value, and the event that says so.
clap_event_param_value RandomChange(Settings& s, uint32_t time, std::mt19937& random) {
  std::bernoulli_distribution coin(0.5);
  std::uniform_int_distribution<int> band(0, kNumBands - 1), gain(-24, 24), out(-12, 12),
      what(0, 7);
  const int k = band(random);
  switch (what(random)) {
  case 0:
    s.on[k] = !s.on[k];
    return ParamValueEvent(time, ParamId::BandOn(k + 1), s.on[k]);
  case 1:
    s.frequencyAtTop[k] = coin(random);
    return ParamValueEvent(time, ParamId::BandFreq(k + 1), s.frequencyAtTop[k] ? 1.0 : 0.0);
  case 2:
  case 3:
    s.gainDb[k] = gain(random);
    return ParamValueEvent(time, ParamId::BandGain(k + 1), (s.gainDb[k] + 24) / 48.0);
  case 4:
    s.qAtTop[k] = coin(random);
    return ParamValueEvent(time, ParamId::BandQ(k + 1), s.qAtTop[k] ? 1.0 : 0.0);
  case 5:
    s.lowShelf1 = !s.lowShelf1;
    return ParamValueEvent(time, ParamId::kTypeBand1, s.lowShelf1);
  case 6:
    s.outDb = out(random);
    return ParamValueEvent(time, ParamId::kOut, (s.outDb + 12) / 24.0);
  default:
    s.bypass = !s.bypass;
    return ParamValueEvent(time, ParamId::kBypass, s.bypass);
  }
}

// The reference loop over frames [begin, end) of a stereo block.
void ReferencePiece(BandFilter* bands, const Settings& s, std::vector<double>* block,
                    uint32_t begin, uint32_t end) {
  double* io[2] = {block[0].data() + begin, block[1].data() + begin};
  ScopedDenormalFlush flush;
  ProcessCascadeReference(bands, s.on, s.bypass, s.outDb, io, io, int(end - begin));
}

// Host automation at frames inside the block, on both port widths, against the reference loop
// split by hand at the same frames; several events may share a frame, one may sit on frame 0 or
// on the last frame.
template <class Sample> void CheckAutomationAtItsFrame(const char* width) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(kRate, kMaxFrames)) << width;
  AudioPort<Sample> in(2, kMaxFrames), out(2, kMaxFrames);
  BandFilter reference[kNumBands];
  std::mt19937 random(23);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::uniform_int_distribution<uint32_t> length(1, kMaxFrames), count(1, 12);
  Settings s = RandomSettings(random);
  s.bypass = false;
  Apply(s, reference);
  for (int block = 0; block < 40; ++block) {
    const uint32_t n = block < 4 ? uint32_t(1 + block) : length(random);
    // The first block sets everything at its start, the others move one value per event.
    std::vector<uint32_t> times(block == 0 ? 0 : count(random));
    std::uniform_int_distribution<uint32_t> frame(0, n - 1);
    for (uint32_t& t : times)
      t = block % 5 == 1 ? n - 1 : frame(random);
    std::sort(times.begin(), times.end());
    std::vector<double> want[2];
    for (uint32_t c = 0; c < 2; ++c) {
      for (uint32_t i = 0; i < n; ++i)
        in.Channel(c)[i] = Sample(noise(random));
      want[c].assign(in.Channel(c), in.Channel(c) + n);
    }
    InputEvents events;
    if (block == 0)
      AddEvents(s, events);
    uint32_t done = 0;
    for (uint32_t t : times) {
      ReferencePiece(reference, s, want, done, t);
      done = t;
      events.Add(RandomChange(s, t, random));
      Apply(s, reference);
    }
    ReferencePiece(reference, s, want, done, n);
    OutputEvents pushed;
    clap_process process = MakeProcess(n, in, out, events, pushed);
    ASSERT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE) << width;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(out.Channel(c)[i], Sample(want[c][i]))
            << width << ", block " << block << " of " << n << " frames, " << times.size()
            << " events: channel " << c + 1 << ", frame " << i;
  }
}

// The host's own floating-point settings for the calls into the plug-in: as they come, or with
// subnormal inputs read as zero (x86-64's DAZ), which some hosts set on their audio threads.
class HostSettings {
public:
  explicit HostSettings(bool subnormalsAreZero) {
#if defined(__x86_64__)
    mSaved = _mm_getcsr();
    if (subnormalsAreZero)
      _mm_setcsr(mSaved | kMxcsrDenormalsAreZero);
#else
    (void)subnormalsAreZero;
#endif
  }
  ~HostSettings() {
#if defined(__x86_64__)
    _mm_setcsr(mSaved);
#endif
  }
  HostSettings(const HostSettings&) = delete;
  HostSettings& operator=(const HostSettings&) = delete;

private:
  unsigned mSaved = 0;
};

// Noise at level; near 1e-37 a share of it is subnormal as a float, and whether that is read as
// zero shows in the output.
float FloatNoise(std::mt19937& random, float level) {
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  return noise(random) * level;
}

// 64-bit ports against the plain loop; 32-bit ones against the plain loop between conversions
// in and out, the way the framework converted before the loop took floats.
template <class Sample> void ExpectReferenceLoop(bool subnormalsAreZero, float level = 1.0f) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(kRate, kMaxFrames));
  AudioPort<Sample> in(2, kMaxFrames), out(2, kMaxFrames);
  const std::vector<Sample*> ownOutputs = out.pointers;
  BandFilter reference[kNumBands];
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::uniform_int_distribution<uint32_t> length(1, kMaxFrames);
  Settings current;
  for (int block = 0; block < 60; ++block) {
    InputEvents events;
    if (block % 4 == 0) {
      current = RandomSettings(random);
      AddEvents(current, events);
      Apply(current, reference);
    }
    const bool inPlace = block % 3 == 1;
    const uint32_t n = block < 20 ? 1 + 2 * block : length(random);
    std::vector<double> want[2];
    {
      // The conversion in runs under the host's settings.
      HostSettings settings(subnormalsAreZero);
      for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < n; ++i) {
          if constexpr (sizeof(Sample) == sizeof(double))
            in.Channel(c)[i] = block % 5 == 4 ? 0.0 : noise(random);
          else
            // No silent blocks at the low level: after one the plug-in settles histories
            // that quiet to zero, which the plain loop does not.
            in.Channel(c)[i] = block % 5 == 4 && level == 1.0f ? 0.0f : FloatNoise(random, level);
        }
        want[c].resize(n);
        for (uint32_t i = 0; i < n; ++i)
          want[c][i] = double(*static_cast<volatile Sample*>(&in.Channel(c)[i]));
        out.pointers[c] = inPlace ? in.Channel(c) : ownOutputs[c];
      }
      OutputEvents pushed;
      clap_process process = MakeProcess(n, in, out, events, pushed);
      ASSERT_TRUE(Processed(plugin->process(plugin.Get(), &process)));
    }

    double* ref[2] = {want[0].data(), want[1].data()};
    ScopedDenormalFlush flush;
    ProcessCascadeReference(reference, current.on, current.bypass, current.outDb, ref, ref,
                            static_cast<int>(n));
    for (uint32_t c = 0; c < 2; ++c) {
      std::vector<Sample> expected(want[c].begin(), want[c].end());
      ASSERT_EQ(std::memcmp(out.pointers[c], expected.data(), n * sizeof(Sample)), 0)
          << sizeof(Sample) * 8 << "-bit ports at level " << level
          << (subnormalsAreZero ? " under DAZ" : "") << ", block " << block << " of " << n
          << " frames" << (inPlace ? ", in place" : "") << ": channel " << c + 1
          << " differs from the reference loop";
    }
  }
}

} // namespace

TEST(PluginOutput, AutomationTakesEffectAtItsFrame) {
  CheckAutomationAtItsFrame<double>("64-bit ports");
  CheckAutomationAtItsFrame<float>("32-bit ports");
}

TEST(PluginOutput, IsTheReferenceLoopToTheBit) {
  ExpectReferenceLoop<double>(false);
  for (float level : {1.0f, 1e-37f}) {
    ExpectReferenceLoop<float>(false, level);
    ExpectReferenceLoop<float>(true, level);
  }
}

// One sample that is no number or infinite in silence: its block may carry it, but the blocks after
// it are what an instance that heard only the silence gives, to the bit.
TEST(PluginOutput, ANonFiniteSampleSpoilsOnlyItsOwnBlock) {
  constexpr uint32_t kBlock = 256;
  const struct {
    const char* what;
    double sample;
  } cases[] = {
      {"NaN", std::nan("")},
      {"+infinity", HUGE_VAL},
      {"-infinity", -HUGE_VAL},
  };
  Settings boosted = {};
  for (int k = 0; k < kNumBands; ++k) {
    boosted.on[k] = 1;
    boosted.gainDb[k] = 12;
  }
  boosted.outDb = 0;
  for (const auto& c : cases) {
    TestHost host, cleanHost;
    TestPlugin plugin(host), clean(cleanHost);
    ASSERT_TRUE(plugin.Ready(kRate, kBlock) && clean.Ready(kRate, kBlock)) << c.what;
    AudioPort64 in(2, kBlock), out(2, kBlock), cleanIn(2, kBlock), cleanOut(2, kBlock);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (int block = 0; block < 4; ++block) {
      for (uint32_t ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < kBlock; ++i)
          in.Channel(ch)[i] = cleanIn.Channel(ch)[i] = block < 2 ? 0.0 : noise(random);
      if (block == 1)
        in.Channel(1)[40] = c.sample;
      InputEvents events, cleanEvents;
      if (block == 0) {
        AddEvents(boosted, events);
        AddEvents(boosted, cleanEvents);
      }
      OutputEvents pushed, cleanPushed;
      clap_process process = MakeProcess(kBlock, in, out, events, pushed);
      clap_process cleanProcess = MakeProcess(kBlock, cleanIn, cleanOut, cleanEvents, cleanPushed);
      ASSERT_TRUE(Processed(plugin->process(plugin.Get(), &process)));
      ASSERT_TRUE(Processed(clean->process(clean.Get(), &cleanProcess)));
      if (block < 2)
        continue;
      for (uint32_t ch = 0; ch < 2; ++ch)
        ASSERT_EQ(std::memcmp(out.Channel(ch), cleanOut.Channel(ch), kBlock * sizeof(double)), 0)
            << c.what << ": block " << block << ", channel " << ch + 1
            << " still carries the bad sample";
    }
  }
}
