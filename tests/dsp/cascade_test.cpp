#include "dsp/BandCascade.h"
#include "dsp/BandKernels.h"
#include "dsp/BandWavefront.h"

#include "framework/Denormals.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Kernel = BandKernelChoice;

// The AVX-512 kernel's schedule, four bands to a vector, compiled for whatever this test is built
// for: where the processor has no AVX-512 the schedule is still held to the plain loop.
void FourBandsPerVector(BandFilter* const* on, int nOn, double gain, const BandIo& io) {
  RunKernel<4, kAvx512Skew>(on, nOn, gain, io);
}

// Every kernel this processor can run, whichever ProcessCascade picked.
std::vector<Kernel> Kernels() {
  std::vector<Kernel> kernels = SupportedBandKernels();
  kernels.push_back({"avx512 schedule, portable", FourBandsPerVector});
  return kernels;
}

void RunWith(const Kernel& kernel, BandFilter* bands, const uint8_t* on, bool bypass,
             double outGainDb, double** in, double** out, int nFrames) {
  BandIo io;
  io.in64 = in;
  io.out64 = out;
  io.nFrames = nFrames;
  ProcessCascadeWith(kernel.run, bands, on, bypass, outGainDb, io);
}

struct Bands {
  BandFilter band[kNumBands];
  uint8_t on[kNumBands];
};

// Settings anywhere in the parameter ranges, the two outer bands of any of their types.
void Randomise(Bands& b, std::mt19937& random, double sampleRate) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < kNumBands; ++k) {
    BandFilter& band = b.band[k];
    band.sampleRate = sampleRate;
    band.frequency = 20.0 * std::pow(1000.0, unit(random));
    band.gain = -24.0 + 48.0 * unit(random);
    band.Q = 0.3 * std::pow(40.0, unit(random));
    if (k == 0)
      band.type = unit(random) < 0.5 ? kPeaking : kLowShelf;
    if (k == kNumBands - 1)
      band.type = unit(random) < 0.5 ? kPeaking : kHighShelf;
    UpdateCoefficients(band);
    b.on[k] = unit(random) < 0.7 ? 1 : 0;
  }
}

// Noise with the values that tell arithmetic paths apart: signed zeros, runs of silence in which
// the tails decay, a loud sample.
std::vector<double> Signal(std::mt19937& random, int frames) {
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::vector<double> s(frames);
  for (int i = 0; i < frames; ++i) {
    // The pattern repeats every 97 samples: index 3 is a negative zero, 5 the loud sample, and 61
    // to 96 are silent. It restarts with each call, so blocks of up to 61 frames hold no silent
    // run.
    const int kind = i % 97;
    s[i] = kind == 3 ? -0.0 : kind > 60 ? 0.0 : kind == 5 ? 40.0 : noise(random);
  }
  return s;
}

// Compares bytes because == would call 0.0 and -0.0 equal. With n of 0 the pointers may be null,
// which memcmp does not allow.
bool SameBits(const double* a, const double* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Includes the bands that are off, whose histories must not move either.
bool SameHistories(const Bands& a, const Bands& b) {
  for (int k = 0; k < kNumBands; ++k) {
    if (std::memcmp(a.band[k].history, b.band[k].history, sizeof a.band[k].history) != 0)
      return false;
  }
  return true;
}

// One kernel against the plain loop over a run of blocks, the histories carried from block to
// block. Each block may switch bands, bypass and gain first, the same way on both sides.
struct BlockPlan {
  int frames;
  bool bypass = false;
  double outGainDb = 0.0;
  int toggleBand = -1; // switched on or off before the block
};

// 64-bit ports, or 32-bit ones with the caller's settings keeping or zeroing subnormal inputs.
enum class Ports { k64, k32, k32SubnormalsZero };

const char* PortsName(Ports ports) {
  return ports == Ports::k64 ? "64-bit" : ports == Ports::k32 ? "32-bit" : "32-bit, caller's DAZ";
}

// The 32-bit samples of a signal at level. Near 1e-37 the bands' output of some samples is
// subnormal as a float, and so flushed on the way out, and subnormal floats in the input, which
// it has there, change the output only where they are not read as zero.
std::vector<float> FloatSignal(const std::vector<double>& signal, double level) {
  std::vector<float> s(signal.size());
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = i % 53 == 47 ? -std::numeric_limits<float>::denorm_min() : float(signal[i] * level);
  return s;
}

// What the framework did before the loop took floats: every sample to double (a subnormal as a
// signed zero when the caller's settings say so), then back to float under the flush.
double FloatIn(float f, Ports ports) {
  return ports == Ports::k32SubnormalsZero && std::fpclassify(f) == FP_SUBNORMAL
             ? std::copysign(0.0, f)
             : double(f);
}

// level scales the 32-bit input.
void ExpectSameAsReference(const Kernel& kernel, uint32_t seed, const std::vector<BlockPlan>& plan,
                           bool inPlace, Ports ports, double level, const std::string& scenario) {
  std::mt19937 random(seed);
  Bands fast, plain;
  Randomise(fast, random, 44100.0);
  plain = fast;
  for (size_t blockIndex = 0; blockIndex < plan.size(); ++blockIndex) {
    const BlockPlan& block = plan[blockIndex];
    if (block.toggleBand >= 0) {
      fast.on[block.toggleBand] ^= 1;
      plain.on[block.toggleBand] ^= 1;
    }
    const int n = block.frames;
    // Built and converted in outside the flush, as a host thread does.
    std::vector<double> in[2] = {Signal(random, n), Signal(random, n)};
    std::vector<float> in32[2] = {FloatSignal(in[0], level), FloatSignal(in[1], level)};
    // The plain side runs in place on its copy of the input.
    std::vector<double> plainIo[2] = {in[0], in[1]};
    std::vector<double> fastOut[2] = {std::vector<double>(n, 7.0), std::vector<double>(n, 7.0)};
    std::vector<float> fastOut32[2] = {std::vector<float>(n, 7.0f), std::vector<float>(n, 7.0f)};
    for (int c = 0; c < 2; ++c) {
      if (ports != Ports::k64)
        for (int i = 0; i < n; ++i)
          plainIo[c][i] = FloatIn(in32[c][i], ports);
      if (inPlace)
        fastOut[c] = in[c], fastOut32[c] = in32[c];
    }
    ScopedDenormalFlush flush;
    double* plainPointers[2] = {plainIo[0].data(), plainIo[1].data()};
    ProcessCascadeReference(plain.band, plain.on, block.bypass, block.outGainDb, plainPointers,
                            plainPointers, n);

    BandIo io;
    io.nFrames = n;
    double* fastIn[2] = {inPlace ? fastOut[0].data() : in[0].data(),
                         inPlace ? fastOut[1].data() : in[1].data()};
    double* fastOutPointers[2] = {fastOut[0].data(), fastOut[1].data()};
    float* fastIn32[2] = {inPlace ? fastOut32[0].data() : in32[0].data(),
                          inPlace ? fastOut32[1].data() : in32[1].data()};
    float* fastOut32Pointers[2] = {fastOut32[0].data(), fastOut32[1].data()};
    if (ports == Ports::k64) {
      io.in64 = fastIn, io.out64 = fastOutPointers;
    } else {
      io.in32 = fastIn32, io.out32 = fastOut32Pointers;
      io.subnormalInputsAreZero = ports == Ports::k32SubnormalsZero;
    }
    ProcessCascadeWith(kernel.run, fast.band, fast.on, block.bypass, block.outGainDb, io);

    const std::string where = std::string(kernel.name) + ", " + PortsName(ports) + ", " + scenario +
                              ", block " + std::to_string(blockIndex) + " of " + std::to_string(n) +
                              " frames";
    for (int c = 0; c < 2; ++c) {
      if (ports == Ports::k64) {
        ASSERT_TRUE(SameBits(fastOut[c].data(), plainIo[c].data(), n))
            << where << ": output differs from the plain loop";
        continue;
      }
      std::vector<float> want(n);
      for (int i = 0; i < n; ++i)
        want[i] = float(plainIo[c][i]);
      ASSERT_TRUE(n == 0 || std::memcmp(fastOut32[c].data(), want.data(), n * sizeof(float)) == 0)
          << where << ": output differs from the plain loop between conversions";
    }
    ASSERT_TRUE(SameHistories(fast, plain)) << where << ": histories differ from the plain loop";
  }
}

std::vector<BlockPlan> Lengths(std::initializer_list<int> frames) {
  std::vector<BlockPlan> plan;
  for (int n : frames)
    plan.push_back(BlockPlan{n});
  return plan;
}

} // namespace

TEST(BandCascade, FastPathIsBitIdenticalToThePlainLoop) {
  // Lengths around the kernels' thresholds: shorter than the cascade, one ring triple, remainders.
  const std::vector<BlockPlan> odd =
      Lengths({1, 2, 3, 5, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 31, 64, 127, 512, 1000});
  std::vector<BlockPlan> switching;
  for (int i = 0; i < 40; ++i)
    switching.push_back(BlockPlan{17 + 5 * i, i % 7 == 6, -12.0 + 0.6 * i, (i * 5) % kNumBands});
  const struct {
    const char* name;
    std::vector<BlockPlan> plan;
    bool inPlace;
  } scenarios[] = {
      {"odd lengths", odd, false},
      {"in place", odd, true},
      {"bands switched, bypass, gain", switching, false},
      {"switched in place", switching, true},
  };
  for (const Kernel& kernel : Kernels()) {
    for (Ports ports : {Ports::k64, Ports::k32, Ports::k32SubnormalsZero}) {
      for (const char* level : {"1", "1e-37"}) {
        if (ports == Ports::k64 && std::strtod(level, nullptr) != 1.0)
          continue;
        for (const auto& s : scenarios) {
          for (uint32_t seed = 1; seed <= 12; ++seed)
            ExpectSameAsReference(
                kernel, seed, s.plan, s.inPlace, ports, std::strtod(level, nullptr),
                std::string(s.name) + ", level " + level + ", seed " + std::to_string(seed));
        }
      }
    }
  }
}

// Every count of enabled bands has a kernel of its own; each meets every block-length boundary.
TEST(BandCascade, FastPathIsBitIdenticalForEveryNumberOfBands) {
  for (const Kernel& kernel : Kernels()) {
    for (int nOn = 1; nOn <= kNumBands; ++nOn) {
      std::mt19937 random(100 + nOn);
      Bands fast, plain;
      Randomise(fast, random, 96000.0);
      for (int k = 0; k < kNumBands; ++k)
        fast.on[k] = k < nOn ? 1 : 0;
      std::shuffle(fast.on, fast.on + kNumBands, random);
      plain = fast;
      ScopedDenormalFlush flush;
      // Past the longest block any kernel sends the one-band-at-a-time way.
      for (int n = 0; n <= 48; ++n) {
        std::vector<double> in1 = Signal(random, n), in2 = Signal(random, n);
        std::vector<double> a1(n), a2(n), b1(n), b2(n);
        double* in[2] = {in1.data(), in2.data()};
        double* fastOut[2] = {a1.data(), a2.data()};
        double* plainOut[2] = {b1.data(), b2.data()};
        RunWith(kernel, fast.band, fast.on, false, 3.0, in, fastOut, n);
        ProcessCascadeReference(plain.band, plain.on, false, 3.0, in, plainOut, n);
        ASSERT_TRUE(SameBits(a1.data(), b1.data(), n) && SameBits(a2.data(), b2.data(), n) &&
                    SameHistories(fast, plain))
            << kernel.name << " with " << nOn << " bands on, block of " << n << " frames";
      }
    }
  }
}

TEST(BandCascade, OutputGainAloneWhenBypassedOrAllBandsOff) {
  std::mt19937 random(7);
  Bands b;
  Randomise(b, random, 48000.0);
  const std::vector<double> in1 = Signal(random, 64), in2 = Signal(random, 64);
  const struct {
    const char* name;
    bool bypass, allOff;
    double outGainDb, factor, tolerance;
  } cases[] = {
      {"bypass at -6 dB", true, false, -6.0, 0.5011872336272722, 1e-15},
      {"all bands off at 0 dB", false, true, 0.0, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    // Each case works on a fresh copy, which leaves b as the untouched state to compare histories
    // with.
    Bands run = b;
    if (c.allOff)
      std::memset(run.on, 0, sizeof run.on);
    std::vector<double> out1(64), out2(64);
    double* in[2] = {const_cast<double*>(in1.data()), const_cast<double*>(in2.data())};
    double* out[2] = {out1.data(), out2.data()};
    ProcessCascade(run.band, run.on, c.bypass, c.outGainDb, in, out, 64);
    for (int i = 0; i < 64; ++i) {
      ASSERT_NEAR(out1[i], in1[i] * c.factor, c.tolerance * std::fabs(in1[i]))
          << c.name << " at " << i;
      ASSERT_NEAR(out2[i], in2[i] * c.factor, c.tolerance * std::fabs(in2[i]))
          << c.name << " at " << i;
    }
    EXPECT_TRUE(SameHistories(run, b)) << c.name << ": no band may run";
  }
}

TEST(BandCascade, NoFramesWriteNothing) {
  Bands b;
  std::mt19937 random(3);
  Randomise(b, random, 48000.0);
  double in1[1] = {0.5}, in2[1] = {0.5}, out1[1] = {9.0}, out2[1] = {9.0};
  double* in[2] = {in1, in2};
  double* out[2] = {out1, out2};
  // A negative count is treated like an empty block. Even one processed frame would replace the
  // 9.0 markers.
  for (int n : {0, -1}) {
    ProcessCascade(b.band, b.on, false, 6.0, in, out, n);
    EXPECT_TRUE(out1[0] == 9.0 && out2[0] == 9.0) << n << " frames wrote output";
  }
}

TEST(BandCascade, SwitchedOffBandKeepsItsHistoryAndResumesFromIt) {
  BandFilter bands[kNumBands];
  for (BandFilter& band : bands) {
    band.frequency = 1000.0;
    band.gain = 6.0;
    band.Q = 2.0;
    UpdateCoefficients(band);
  }
  uint8_t on[kNumBands] = {};
  on[4] = 1;
  double impulse[2][8] = {{1.0}, {1.0}}, out[2][8];
  double* in[2] = {impulse[0], impulse[1]};
  double* outs[2] = {out[0], out[1]};
  ProcessCascade(bands, on, false, 0.0, in, outs, 8);
  const BandFilter atOff = bands[4];

  on[4] = 0;
  ProcessCascade(bands, on, false, 0.0, in, outs, 8);
  EXPECT_EQ(std::memcmp(bands[4].history, atOff.history, sizeof atOff.history), 0)
      << "a band that is off must not advance";

  on[4] = 1;
  double silence[2][4] = {}, tail[2][4];
  double* quiet[2] = {silence[0], silence[1]};
  double* tails[2] = {tail[0], tail[1]};
  ProcessCascade(bands, on, false, 0.0, quiet, tails, 4);
  BandFilter expected = atOff;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(tail[0][i], ProcessSample(expected, 0, 0.0)) << "the tail must continue at " << i;
}

// Each kernel owns the reset of a spoilt channel, on its short path as on its vector steps: after
// a block with an infinity in channel 1, every band's channel 1 starts from silence, channel 2 is
// the plain loop's, and a band that was off keeps its history.
TEST(BandCascade, EveryKernelResetsTheChannelANonFiniteSampleSpoilt) {
  for (const Kernel& kernel : Kernels()) {
    for (int n : {1, 5, 11, 15, 39, 64, 200}) {
      std::mt19937 random(7 + n);
      Bands fast, plain;
      Randomise(fast, random, 48000.0);
      for (int k = 0; k < kNumBands; ++k)
        fast.on[k] = k != 6;
      fast.band[6].history[0] = BandHistory{0.25, 0.5, 0.75, 1.0};
      plain = fast;
      std::vector<double> in1 = Signal(random, n), in2 = Signal(random, n);
      in1[size_t(n / 2)] = HUGE_VAL;
      std::vector<double> a1(n), a2(n), b1(n), b2(n);
      double* in[2] = {in1.data(), in2.data()};
      double* fastOut[2] = {a1.data(), a2.data()};
      double* plainOut[2] = {b1.data(), b2.data()};
      ScopedDenormalFlush flush;
      RunWith(kernel, fast.band, fast.on, false, 0.0, in, fastOut, n);
      ProcessCascadeReference(plain.band, plain.on, false, 0.0, in, plainOut, n);
      const std::string where = std::string(kernel.name) + ", " + std::to_string(n) + " frames";
      EXPECT_TRUE(SameBits(a2.data(), b2.data(), size_t(n))) << where;
      for (int k = 0; k < kNumBands; ++k) {
        const BandHistory& spoilt = fast.band[k].history[0];
        const BandHistory expected = k == 6 ? plain.band[k].history[0] : BandHistory();
        EXPECT_TRUE(spoilt.y1 == expected.y1 && spoilt.y2 == expected.y2 &&
                    spoilt.x1 == expected.x1 && spoilt.x2 == expected.x2)
            << where << ": band " << k + 1 << ", channel 1";
        EXPECT_EQ(
            std::memcmp(&fast.band[k].history[1], &plain.band[k].history[1], sizeof(BandHistory)),
            0)
            << where << ": band " << k + 1 << ", channel 2";
      }
    }
  }
}
