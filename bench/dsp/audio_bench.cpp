// The audio loop as a host runs it: the built Quillmoor.clap through clap_entry, 48 kHz stereo in
// blocks of 512 frames, all twelve bands on (peaking, +3 and -3 dB in turn, default frequencies,
// Q 0.71), through 64-bit and 32-bit ports; beside it, in the same run, the plain reference loop,
// each kernel of the fast loop called directly and, where installed, a peer equaliser on the same
// work. Prints CPU ns per stereo frame (the fastest of --benchmark_repetitions), the ratios, and
// whether the plug-in's 64-bit output is the reference's to the bit; the per-block check for
// non-finite histories alone; the plug-in under host automation of every band value, at one frame
// of the block or spread over many; and a sleeping plug-in fed silence. Beside them the divider's
// limit, measured in the same run: 24 divisions a stereo frame (each band's step divides by a0),
// each as fast as independent divisions of the widest vector go; every timing's share of it is
// printed, so that the ratio is comparable across machines. Smaller blocks (16, 32, 64 frames)
// show what a call costs beyond its frames.
#include "bench/dsp/DividerLimit.h"
#include "bench/dsp/LadspaPeer.h"
#include "dsp/BandCascade.h"
#include "dsp/BandKernels.h"
#include "dsp/BandTypes.h"
#include "framework/Denormals.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kCheckBlocks = 200;
constexpr double kBandFrequency[kNumBands] = {20.0,    72.6497, 144.388, 263.301, 462.128, 794.981,
                                              1352.78, 2289.41, 3866.88, 6534.13, 11065.5, 18805.9};
constexpr double kBandQ = 0.71;
double BandGainDb(int k) {
  return k % 2 == 0 ? 3.0 : -3.0;
}

// Normalised values of the settings above.
double NormalisedGain(double dB) {
  return (dB + 24.0) / 48.0;
}

std::vector<double> Noise(uint32_t seed, int frames) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  std::vector<double> s(frames);
  for (double& v : s)
    v = noise(random);
  return s;
}

// Host automation of every band value, frequency, gain and Q of each band: 36 events per block
// over `times` distinct frames evenly spaced from frame 0 (1: all at the block's start, as hosts
// that automate per block send them; 36: each at a frame of its own), the values moving a little
// from block to block (two lists in turn), so that each one redesigns its band.
constexpr int kAutomatedValues = kNumBands * 3;

void AddAutomation(InputEvents& events, bool raised, int times) {
  const double step = raised ? 1.0 / 96.0 : 0.0;
  for (int j = 0; j < kAutomatedValues; ++j) {
    const int band = j / 3 + 1;
    const uint32_t time = uint32_t(j * times / kAutomatedValues * (kBlock / times));
    switch (j % 3) {
    case 0:
      events.Add(ParamValueEvent(time, ParamId::BandFreq(band), (j / 3 + 0.5) / kNumBands + step));
      break;
    case 1:
      events.Add(
          ParamValueEvent(time, ParamId::BandGain(band), NormalisedGain(BandGainDb(j / 3)) + step));
      break;
    default:
      events.Add(ParamValueEvent(time, ParamId::BandQ(band), 0.3 + step));
      break;
    }
  }
}

// One plug-in instance, ready, with the bench's settings applied by its first block.
template <class Sample> class PluginRun {
public:
  // automatedTimes 0: no automation.
  // Blocks of frames (at most kBlock), automatedTimes 0: no automation.
  explicit PluginRun(int automatedTimes = 0, int frames = kBlock)
      : mPlugin(mHost), mIn(2, kBlock), mOut(2, kBlock), mAutomated(automatedTimes > 0),
        mFrames(uint32_t(frames)) {
    if (mAutomated) {
      AddAutomation(mAutomation[0], false, automatedTimes);
      AddAutomation(mAutomation[1], true, automatedTimes);
    }
  }

  bool Ready() {
    if (!mPlugin.Get() || !mPlugin.Ready(kRate, kBlock))
      return false;
    mSettings.Add(ParamValueEvent(0, ParamId::kTypeBand12, Band12SwitchFor(kPeaking) ? 1.0 : 0.0));
    for (int k = 0; k < kNumBands; ++k)
      mSettings.Add(ParamValueEvent(0, ParamId::BandGain(k + 1), NormalisedGain(BandGainDb(k))));
    return true;
  }
  Sample* Input(int channel) { return mIn.Channel(channel); }
  const Sample* Output(int channel) { return mOut.Channel(channel); }

  void Process() {
    OutputEvents pushed;
    const InputEvents& events =
        mFirst ? mSettings : (mAutomated ? mAutomation[mBlocks++ % 2] : mNoEvents);
    clap_process process = MakeProcess(mFrames, mIn, mOut, events, pushed);
    mFirst = false;
    mPlugin->process(mPlugin.Get(), &process);
  }

private:
  TestHost mHost;
  TestPlugin mPlugin;
  AudioPort<Sample> mIn, mOut;
  InputEvents mSettings, mNoEvents, mAutomation[2];
  bool mFirst = true;
  bool mAutomated;
  uint32_t mFrames;
  unsigned mBlocks = 0;
};

void DesignBands(BandFilter* bands) {
  for (int k = 0; k < kNumBands; ++k) {
    bands[k] = BandFilter();
    bands[k].sampleRate = kRate;
    bands[k].frequency = kBandFrequency[k];
    bands[k].gain = BandGainDb(k);
    bands[k].Q = kBandQ;
    UpdateCoefficients(bands[k]);
  }
}

const uint8_t kAllOn[kNumBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The reference loop as the plug-in would run it: inside the flush, over the bench's bands.
struct ReferenceRun {
  BandFilter bands[kNumBands];
  std::vector<double> in1, in2, out1, out2;
  std::vector<float> in32[2], out32[2];
  ReferenceRun() : in1(kBlock), in2(kBlock), out1(kBlock), out2(kBlock) { DesignBands(bands); }
  // kernel null: the reference loop. float32: the kernel over 32-bit copies of the input.
  void Process(BandKernel kernel, bool float32 = false) {
    double* in[2] = {in1.data(), in2.data()};
    double* out[2] = {out1.data(), out2.data()};
    float* in32Pointers[2] = {in32[0].data(), in32[1].data()};
    float* out32Pointers[2] = {out32[0].data(), out32[1].data()};
    ScopedDenormalFlush flush;
    BandIo io;
    io.nFrames = kBlock;
    if (float32)
      io.in32 = in32Pointers, io.out32 = out32Pointers;
    else
      io.in64 = in, io.out64 = out;
    if (kernel)
      ProcessCascadeWith(kernel, bands, kAllOn, false, 0.0, io);
    else
      ProcessCascadeReference(bands, kAllOn, false, 0.0, in, out, kBlock);
  }
};

template <class Sample> void Fill(Sample* dst, const std::vector<double>& src) {
  for (int i = 0; i < kBlock; ++i)
    dst[i] = static_cast<Sample>(src[i]);
}

// ---- The runs ----

template <class Sample>
void BM_Plugin(benchmark::State& state, int automatedTimes, int frames = kBlock) {
  PluginRun<Sample> run(automatedTimes, frames);
  if (!run.Ready()) {
    state.SkipWithError("the plug-in did not load or activate");
    return;
  }
  Fill(run.Input(0), Noise(1, kBlock));
  Fill(run.Input(1), Noise(2, kBlock));
  for (auto _ : state) {
    run.Process();
    benchmark::DoNotOptimize(run.Output(0)[kBlock - 1]);
  }
}

// A host that keeps calling process on silent input once the plug-in sleeps: what idle costs.
void BM_Silent(benchmark::State& state) {
  PluginRun<float> run;
  if (!run.Ready()) {
    state.SkipWithError("the plug-in did not load or activate");
    return;
  }
  run.Process();
  for (auto _ : state) {
    run.Process();
    benchmark::DoNotOptimize(run.Output(0)[kBlock - 1]);
  }
}

void BM_Loop(benchmark::State& state, BandKernel kernel, bool float32) {
  ReferenceRun run;
  run.in1 = Noise(1, kBlock);
  run.in2 = Noise(2, kBlock);
  for (int c = 0; c < 2; ++c) {
    run.in32[c].assign(kBlock, 0.0f);
    run.out32[c].assign(kBlock, 0.0f);
    Fill(run.in32[c].data(), c == 0 ? run.in1 : run.in2);
  }
  for (auto _ : state) {
    run.Process(kernel, float32);
    benchmark::DoNotOptimize(run.out1[kBlock - 1]);
    benchmark::DoNotOptimize(run.out32[0][kBlock - 1]);
  }
}

void BM_DividerLimit(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(DivideIndependently());
}

// The plug-in's per-block check for histories that took a non-finite value, over finite ones.
void BM_HistoryCheck(benchmark::State& state) {
  ReferenceRun run;
  run.in1 = Noise(1, kBlock);
  run.in2 = Noise(2, kBlock);
  run.Process(nullptr);
  for (auto _ : state) {
    RecoverNonFiniteHistories(run.bands);
    benchmark::DoNotOptimize(run.bands[0].history[0].y1);
  }
}

std::vector<PeerBand> PeerBands() {
  std::vector<PeerBand> bands;
  for (int k = 0; k < kNumBands; ++k)
    bands.push_back(PeerBand{kBandFrequency[k], BandGainDb(k), kBandQ});
  return bands;
}

void BM_Peer(benchmark::State& state, const std::string& library) {
  LadspaPeer peer;
  if (!peer.Open(library, kRate, PeerBands(), kBlock)) {
    state.SkipWithError(peer.Error().c_str());
    return;
  }
  Fill(peer.Input(0), Noise(1, kBlock));
  Fill(peer.Input(1), Noise(2, kBlock));
  for (auto _ : state) {
    peer.Run(kBlock);
    benchmark::DoNotOptimize(peer.Output(0)[kBlock - 1]);
  }
}

// ---- The checks printed before the timings ----

// Runs kCheckBlocks blocks of noise through the reference loop; after each, compare(reference)
// feeds the same input to the other side and holds its output against the reference's.
template <class Compare> void AlongsideReference(Compare&& compare) {
  ReferenceRun reference;
  for (int block = 0; block < kCheckBlocks; ++block) {
    reference.in1 = Noise(10 + 2 * block, kBlock);
    reference.in2 = Noise(11 + 2 * block, kBlock);
    reference.Process(nullptr);
    compare(reference);
  }
}

// The plug-in's 64-bit output against the reference loop, block after block, to the bit.
void CheckPluginAgainstReference() {
  PluginRun<double> plugin;
  if (!plugin.Ready()) {
    std::printf("64-bit output check: the plug-in did not load or activate\n");
    return;
  }
  long differing = 0;
  AlongsideReference([&](const ReferenceRun& reference) {
    Fill(plugin.Input(0), reference.in1);
    Fill(plugin.Input(1), reference.in2);
    plugin.Process();
    for (int i = 0; i < kBlock; ++i) {
      differing += std::memcmp(&plugin.Output(0)[i], &reference.out1[i], sizeof(double)) != 0;
      differing += std::memcmp(&plugin.Output(1)[i], &reference.out2[i], sizeof(double)) != 0;
    }
  });
  std::printf("64-bit output of the plug-in vs the reference loop over %d frames: %s\n",
              kCheckBlocks * kBlock,
              differing == 0 ? "bit-identical"
                             : (std::to_string(differing) + " samples DIFFER").c_str());
}

// The peer's settings, and how far its (32-bit) output lies from the reference's.
void DescribePeer(const std::string& library) {
  LadspaPeer peer;
  if (!peer.Open(library, kRate, PeerBands(), kBlock)) {
    std::printf("peer %s: %s\n", library.c_str(), peer.Error().c_str());
    return;
  }
  double worst = 0.0;
  AlongsideReference([&](const ReferenceRun& reference) {
    Fill(peer.Input(0), reference.in1);
    Fill(peer.Input(1), reference.in2);
    peer.Run(kBlock);
    for (int i = 0; i < kBlock; ++i) {
      worst = std::fmax(worst, std::fabs(peer.Output(0)[i] - reference.out1[i]));
      worst = std::fmax(worst, std::fabs(peer.Output(1)[i] - reference.out2[i]));
    }
  });
  std::printf("peer from %s: %s  largest difference from the reference: %.3g\n", library.c_str(),
              peer.Settings().c_str(), worst);
}

// ---- Summary ----

// What one iteration of each run does: frames of audio, or (the divider's limit) double divisions.
std::map<std::string, double>& UnitsPerIteration() {
  static std::map<std::string, double> units;
  return units;
}

const char* const kLimit = "divider limit";

class SummaryReporter : public benchmark::ConsoleReporter {
public:
  // CPU time of the fastest repetition of each: on a busy machine the rest measures the
  // neighbours. Also the spread, slowest over fastest repetition.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool iteration = run.run_type == Run::RT_Iteration;
      if (run.error_occurred ||
          !(iteration || run.aggregate_name == "min" || run.aggregate_name == "max"))
        continue;
      const std::string& name = run.run_name.function_name;
      const double ns = run.GetAdjustedCPUTime() / UnitsPerIteration()[name];
      if (iteration || run.aggregate_name == "min") {
        const auto [entry, added] = nsPerUnit.emplace(name, ns);
        if (!added)
          entry->second = std::min(entry->second, ns);
      }
      if (iteration || run.aggregate_name == "max") {
        auto& slowest = slowestPerUnit[name];
        slowest = std::max(slowest, ns);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nsPerUnit, slowestPerUnit;
};

void PrintSummary(const SummaryReporter& reporter) {
  const std::map<std::string, double>& ns = reporter.nsPerUnit;
  const auto limit = ns.find(kLimit);
  if (limit == ns.end())
    return;
  const double perFrame = 2.0 * kNumBands * limit->second;
  std::printf("\ndivider limit: %.3f ns per double of a %s division, independent; "
              "x %d per stereo frame = %.2f ns\n",
              limit->second, WidestDivisionName(), 2 * kNumBands, perFrame);
  std::printf("\nns per stereo frame (48 kHz, 12 bands), fastest repetition; share of the "
              "limit; spread (slowest / fastest):\n");
  for (const auto& [name, value] : ns) {
    if (name == kLimit)
      continue;
    std::printf("  %-34s %8.2f  %5.1f %%  %.2f\n", name.c_str(), value, 100.0 * perFrame / value,
                reporter.slowestPerUnit.at(name) / value);
  }
  const auto ratio = [&](const std::string& over, const std::string& under) {
    const auto a = ns.find(over), b = ns.find(under);
    if (a != ns.end() && b != ns.end())
      std::printf("  %s / %s = %.2f\n", over.c_str(), under.c_str(), a->second / b->second);
  };
  ratio("plug-in 32-bit", "plug-in 64-bit");
  ratio("reference loop", "plug-in 64-bit");
  ratio("peer, 32-bit", "plug-in 64-bit");
  ratio("peer, 32-bit", "plug-in 32-bit");
  ratio("history check", "plug-in 64-bit");
  ratio("automated at 1 frame", "plug-in 64-bit");
  ratio("automated at 8 frames", "plug-in 64-bit");
  ratio("automated at 36 frames", "plug-in 64-bit");
  ratio("asleep, 32-bit", "plug-in 32-bit");
  const auto full = ns.find("plug-in 64-bit");
  if (full == ns.end())
    return;
  std::printf("\nsmall blocks, plug-in 64-bit: ns per call, what it costs beyond its frames at the "
              "%d-frame cost, per frame over the %d-frame cost:\n",
              kBlock, kBlock);
  for (int frames : {16, 32, 64}) {
    const auto small = ns.find("plug-in 64-bit, " + std::to_string(frames) + " frames");
    if (small == ns.end())
      continue;
    std::printf("  %3d frames: %7.1f ns a call, %6.1f ns of overhead, %.2fx\n", frames,
                small->second * frames, (small->second - full->second) * frames,
                small->second / full->second);
  }
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string peer = LadspaPeer::FindLibrary();
  CheckPluginAgainstReference();
  if (!peer.empty())
    DescribePeer(peer);
  else
    std::printf("peer: lsp-plugins-ladspa is not installed; not timed\n");

  std::vector<benchmark::internal::Benchmark*> runs;
  const auto add = [&](const std::string& name, double units, auto&&... args) {
    UnitsPerIteration()[name] = units;
    runs.push_back(benchmark::RegisterBenchmark(name.c_str(), args...));
  };
  add(kLimit, kDivisionsPerCall * WidestDivisionLanes(), BM_DividerLimit);
  add("plug-in 64-bit", kBlock, BM_Plugin<double>, 0, kBlock);
  add("plug-in 32-bit", kBlock, BM_Plugin<float>, 0, kBlock);
  for (int frames : {16, 32, 64}) {
    add("plug-in 64-bit, " + std::to_string(frames) + " frames", frames, BM_Plugin<double>, 0,
        frames);
    add("plug-in 32-bit, " + std::to_string(frames) + " frames", frames, BM_Plugin<float>, 0,
        frames);
  }
  add("automated at 1 frame", kBlock, BM_Plugin<double>, 1, kBlock);
  add("automated at 8 frames", kBlock, BM_Plugin<double>, 8, kBlock);
  add("automated at 36 frames", kBlock, BM_Plugin<double>, 36, kBlock);
  add("asleep, 32-bit", kBlock, BM_Silent);
  add("reference loop", kBlock, BM_Loop, nullptr, false);
  add("history check", kBlock, BM_HistoryCheck);
  for (const BandKernelChoice& kernel : SupportedBandKernels()) {
    add(std::string(kernel.name) + " kernel, 64-bit", kBlock, BM_Loop, kernel.run, false);
    add(std::string(kernel.name) + " kernel, 32-bit", kBlock, BM_Loop, kernel.run, true);
  }
  if (!peer.empty())
    add("peer, 32-bit", kBlock, BM_Peer, peer);
  for (benchmark::internal::Benchmark* run : runs) {
    run->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    run->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
