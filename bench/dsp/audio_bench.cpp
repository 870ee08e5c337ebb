// The audio loop as a host runs it: the built Quillmoor.clap through clap_entry, 48 kHz stereo in
// blocks of 512 frames, all twelve bands on (peaking, +3 and -3 dB in turn, default frequencies,
// Q 0.71), through 64-bit and 32-bit ports; beside it, in the same run, the plain reference loop,
// each kernel of the fast loop called directly and, where installed, a peer equaliser on the same
// work. Prints CPU ns per stereo frame (the fastest of --benchmark_repetitions), the ratios, and
// whether the plug-in's 64-bit output is the reference's to the bit; the plug-in under host
// automation of every band value, at one frame of the block or spread over many; and a sleeping
// plug-in fed silence.
//
// Beside them two bounds, measured in the same run with the widest vector: the divider's limit,
// 24 divisions a stereo frame (each band's step divides by a0), each as fast as independent
// divisions go; and the recurrence floor, a step of one band's feedback chain (L_fb), which every
// sample of a band waits for while the 24 chains of a frame run side by side. The larger is the
// limit: every timing's share of it is printed, and its share of the divider's limit, so that the
// ratios are comparable across machines. Also the input path through a band (L_x): a block of n
// frames through the 12 bands costs at least n L_fb + 11 L_x. Smaller blocks (16, 32, 64 frames),
// of the plug-in and of the chosen kernel alone, show their cost per frame over the 512-frame
// cost beside that floor's, and what a call of the plug-in costs beyond the kernel's.
#include "bench/dsp/DividerLimit.h"
#include "bench/dsp/LadspaPeer.h"
#include "bench/dsp/RecurrenceFloor.h"
#include "bench/dsp/WidestVector.h"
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

// The reference loop as the plug-in would run it: inside the flush, over the bench's bands, in
// blocks of frames (at most kBlock).
struct ReferenceRun {
  BandFilter bands[kNumBands];
  std::vector<double> in1, in2, out1, out2;
  std::vector<float> in32[2], out32[2];
  int frames;
  explicit ReferenceRun(int blockFrames = kBlock)
      : in1(kBlock), in2(kBlock), out1(kBlock), out2(kBlock), frames(blockFrames) {
    DesignBands(bands);
  }
  // kernel null: the reference loop. float32: the kernel over 32-bit copies of the input.
  void Process(BandKernel kernel, bool float32 = false) {
    double* in[2] = {in1.data(), in2.data()};
    double* out[2] = {out1.data(), out2.data()};
    float* in32Pointers[2] = {in32[0].data(), in32[1].data()};
    float* out32Pointers[2] = {out32[0].data(), out32[1].data()};
    ScopedDenormalFlush flush;
    BandIo io;
    io.nFrames = frames;
    if (float32)
      io.in32 = in32Pointers, io.out32 = out32Pointers;
    else
      io.in64 = in, io.out64 = out;
    if (kernel)
      ProcessCascadeWith(kernel, bands, kAllOn, false, 0.0, io);
    else
      ProcessCascadeReference(bands, kAllOn, false, 0.0, in, out, frames);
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

void BM_Loop(benchmark::State& state, BandKernel kernel, bool float32, int frames) {
  ReferenceRun run(frames);
  run.in1 = Noise(1, kBlock);
  run.in2 = Noise(2, kBlock);
  for (int c = 0; c < 2; ++c) {
    run.in32[c].assign(kBlock, 0.0f);
    run.out32[c].assign(kBlock, 0.0f);
    Fill(run.in32[c].data(), c == 0 ? run.in1 : run.in2);
  }
  for (auto _ : state) {
    run.Process(kernel, float32);
    benchmark::DoNotOptimize(run.out1[frames - 1]);
    benchmark::DoNotOptimize(run.out32[0][frames - 1]);
  }
}

// One of the bounds' loops: the divider's, or a chain of the band step.
void BM_Bound(benchmark::State& state, double (*loop)()) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loop());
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

// What one iteration of each run does: frames of audio, double divisions (the divider's limit) or
// steps of a chain.
std::map<std::string, double>& UnitsPerIteration() {
  static std::map<std::string, double> units;
  return units;
}

const char* const kDividerLimit = "divider limit";
const char* const kFeedbackChain = "feedback chain";
const char* const kInputPath = "input path";
constexpr int kSmallBlocks[] = {16, 32, 64};

std::string KernelRun(const BandKernelChoice& kernel, bool float32) {
  return std::string(kernel.name) + (float32 ? " kernel, 32-bit" : " kernel, 64-bit");
}

std::string InBlocksOf(const std::string& run, int frames) {
  return run + ", " + std::to_string(frames) + " frames";
}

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
  // Null where the run did not report.
  const double* NsPerUnit(const std::string& name) const {
    const auto found = nsPerUnit.find(name);
    return found == nsPerUnit.end() ? nullptr : &found->second;
  }
  std::map<std::string, double> nsPerUnit, slowestPerUnit;
};

// Per frame at n frames over per frame at kBlock frames, where nothing but the chains counted:
// each frame waits a step of the feedback chain, each block the input path through every band
// after the first once more.
double ChainsFloorOfRatio(int frames, double feedback, double inputPath) {
  const auto perFrame = [&](int n) { return (n * feedback + (kNumBands - 1) * inputPath) / n; };
  return perFrame(frames) / perFrame(kBlock);
}

void PrintSmallBlocks(const SummaryReporter& reporter, double feedback, double inputPath) {
  const BandKernelChoice kernel = SupportedBandKernels().front();
  const auto row = [](const std::string& label, auto&& cell) {
    std::printf("  %-36s", label.c_str());
    for (int frames : kSmallBlocks)
      cell(frames);
    std::printf("\n");
  };
  std::printf("\nsmall blocks: ns per stereo frame and its ratio to the %d-frame cost; the floor "
              "of that ratio from the chains, (n L_fb + %d L_x) / n over (%d L_fb + %d L_x) / %d; "
              "what a call of the plug-in costs beyond the kernel's alone:\n",
              kBlock, kNumBands - 1, kBlock, kNumBands - 1, kBlock);
  row("", [](int frames) { std::printf("  %7d frames", frames); });
  for (const std::string& run : {std::string("plug-in 64-bit"), KernelRun(kernel, false),
                                 std::string("plug-in 32-bit"), KernelRun(kernel, true)})
    row(run, [&](int frames) {
      const double* full = reporter.NsPerUnit(run);
      const double* small = reporter.NsPerUnit(InBlocksOf(run, frames));
      if (full && small)
        std::printf("  %7.2f %5.2fx", *small, *small / *full);
      else
        std::printf("  %14s", "-");
    });
  row("floor of the ratio from the chains", [&](int frames) {
    std::printf("  %13.2fx", ChainsFloorOfRatio(frames, feedback, inputPath));
  });
  for (bool float32 : {false, true})
    row(std::string("a call beyond the kernel, ") + (float32 ? "32-bit" : "64-bit"),
        [&](int frames) {
          const double* plugin =
              reporter.NsPerUnit(InBlocksOf(float32 ? "plug-in 32-bit" : "plug-in 64-bit", frames));
          const double* alone = reporter.NsPerUnit(InBlocksOf(KernelRun(kernel, float32), frames));
          if (plugin && alone)
            std::printf("  %11.0f ns", (*plugin - *alone) * frames);
          else
            std::printf("  %14s", "-");
        });
}

void PrintSummary(const SummaryReporter& reporter) {
  const double* divider = reporter.NsPerUnit(kDividerLimit);
  const double* feedback = reporter.NsPerUnit(kFeedbackChain);
  const double* inputPath = reporter.NsPerUnit(kInputPath);
  if (!divider || !feedback || !inputPath)
    return;
  const double dividerPerFrame = 2.0 * kNumBands * *divider;
  const bool recurrenceBinds = *feedback > dividerPerFrame;
  const double limit = recurrenceBinds ? *feedback : dividerPerFrame;
  std::printf("\ndivider limit: %.3f ns per double of a %s division, independent; x %d per stereo "
              "frame = %.2f ns\n",
              *divider, WidestVectorName(), 2 * kNumBands, dividerPerFrame);
  std::printf("recurrence floor: %.2f ns per step of one band's feedback chain (L_fb), %s; the %d "
              "chains of a stereo frame run side by side: %.2f ns per stereo frame\n",
              *feedback, WidestVectorName(), 2 * kNumBands, *feedback);
  std::printf("input path: %.2f ns per step from x to y (L_x), %s; a block of n frames costs at "
              "least n L_fb + %d L_x\n",
              *inputPath, WidestVectorName(), kNumBands - 1);
  std::printf("the limit, the larger of the two, for the shares below: the %s binds, %.2f ns per "
              "stereo frame\n",
              recurrenceBinds ? "recurrence floor" : "divider limit", limit);
  std::printf("\nns per stereo frame (48 kHz, 12 bands), fastest repetition; share of the limit; "
              "share of the divider limit; spread (slowest / fastest):\n");
  for (const auto& [name, value] : reporter.nsPerUnit) {
    if (name == kDividerLimit || name == kFeedbackChain || name == kInputPath)
      continue;
    std::printf("  %-34s %8.2f  %6.1f %%  %6.1f %%  %.2f\n", name.c_str(), value,
                100.0 * limit / value, 100.0 * dividerPerFrame / value,
                reporter.slowestPerUnit.at(name) / value);
  }
  const auto ratio = [&](const std::string& over, const std::string& under) {
    const double* a = reporter.NsPerUnit(over);
    const double* b = reporter.NsPerUnit(under);
    if (a && b)
      std::printf("  %s / %s = %.2f\n", over.c_str(), under.c_str(), *a / *b);
  };
  ratio("plug-in 32-bit", "plug-in 64-bit");
  ratio("reference loop", "plug-in 64-bit");
  ratio("peer, 32-bit", "plug-in 64-bit");
  ratio("peer, 32-bit", "plug-in 32-bit");
  ratio("automated at 1 frame", "plug-in 64-bit");
  ratio("automated at 8 frames", "plug-in 64-bit");
  ratio("automated at 36 frames", "plug-in 64-bit");
  ratio("asleep, 32-bit", "plug-in 32-bit");
  PrintSmallBlocks(reporter, *feedback, *inputPath);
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
  add(kDividerLimit, kDivisionsPerCall * WidestVectorLanes(), BM_Bound, DivideIndependently);
  add(kFeedbackChain, kStepsPerCall, BM_Bound, FeedbackChain);
  add(kInputPath, kStepsPerCall, BM_Bound, InputPathChain);
  add("plug-in 64-bit", kBlock, BM_Plugin<double>, 0, kBlock);
  add("plug-in 32-bit", kBlock, BM_Plugin<float>, 0, kBlock);
  const BandKernelChoice chosen = SupportedBandKernels().front();
  for (int frames : kSmallBlocks) {
    add(InBlocksOf("plug-in 64-bit", frames), frames, BM_Plugin<double>, 0, frames);
    add(InBlocksOf("plug-in 32-bit", frames), frames, BM_Plugin<float>, 0, frames);
    add(InBlocksOf(KernelRun(chosen, false), frames), frames, BM_Loop, chosen.run, false, frames);
    add(InBlocksOf(KernelRun(chosen, true), frames), frames, BM_Loop, chosen.run, true, frames);
  }
  add("automated at 1 frame", kBlock, BM_Plugin<double>, 1, kBlock);
  add("automated at 8 frames", kBlock, BM_Plugin<double>, 8, kBlock);
  add("automated at 36 frames", kBlock, BM_Plugin<double>, 36, kBlock);
  add("asleep, 32-bit", kBlock, BM_Silent);
  add("reference loop", kBlock, BM_Loop, nullptr, false, kBlock);
  for (const BandKernelChoice& kernel : SupportedBandKernels()) {
    add(KernelRun(kernel, false), kBlock, BM_Loop, kernel.run, false, kBlock);
    add(KernelRun(kernel, true), kBlock, BM_Loop, kernel.run, true, kBlock);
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
