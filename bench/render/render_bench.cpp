// quillmoor-render's speed as a multiple of real time: a 60-second 48 kHz stereo file with a
// ten-band headphone correction, through the built Quillmoor.clap, disk reads and writes
// included.
#include "tools/render/Render.h"
#include "tools/render/RenderOptions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 48000;
const int kSeconds = 60;

// The input file, written once for all runs and removed at exit.
class SixtySeconds {
public:
  SixtySeconds() {
    char pattern[] = "/tmp/quillmoor-render-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("render_bench: no folder for the input file");
      std::exit(1);
    }
    mDir = pattern;
    SF_INFO info = {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    info.channels = 2;
    info.samplerate = kRate;
    SNDFILE* file = sf_open(Input().c_str(), SFM_WRITE, &info);
    std::vector<double> second(2 * kRate);
    for (int s = 0; s < kSeconds && file; ++s) {
      for (int i = 0; i < kRate; ++i)
        second[2 * i] = second[2 * i + 1] = 0.5 * std::sin(0.05 * (s * kRate + i));
      sf_writef_double(file, second.data(), kRate);
    }
    if (file)
      sf_close(file);
  }
  ~SixtySeconds() {
    unlink(Input().c_str());
    unlink(Output().c_str());
    rmdir(mDir.c_str());
  }
  std::string Input() const { return mDir + "/in.wav"; }
  std::string Output() const { return mDir + "/out.wav"; }

private:
  std::string mDir;
};

void BM_RenderSixtySecondsStereo(benchmark::State& state) {
  static SixtySeconds files;
  RenderOptions options;
  options.plugin = QUILLMOOR_CLAP_PATH;
  options.parametric = QM_AUTOEQ_DATA "/Sennheiser HD 650 ParametricEQ.txt";
  options.input = files.Input();
  options.output = files.Output();
  options.quiet = true;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (RunRender(options, stdout, stderr) != 0) {
      state.SkipWithError("the render failed");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Seconds of audio rendered per second of wall-clock time.
  if (seconds > 0.0)
    state.counters["x_realtime"] = kSeconds * double(state.iterations()) / seconds;
}
BENCHMARK(BM_RenderSixtySecondsStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
