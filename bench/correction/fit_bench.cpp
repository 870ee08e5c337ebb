// The fit of the twelve bands, as the plug-in runs it on the main thread when a user picks a
// file: a GraphicEQ curve of 127 points, a parametric file with Q 0.18 bells, and a measurement.
// Target: 50 ms each for the first two on one core.
#include "correction/Correction.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Fit(benchmark::State& state, const char* file, bool measurement) {
  const std::string text = ReadFile(std::string(QM_TEST_DATA "/") + file);
  if (text.empty()) {
    state.SkipWithError("no test data");
    return;
  }
  CorrectionSettings settings{48000.0};
  settings.lenient = true;
  Correction correction;
  for (auto _ : state) {
    const bool done = measurement ? CorrectionFromMeasurement(text, settings, kLimits, correction)
                                  : CorrectionFromFile(text, settings, kLimits, correction);
    benchmark::DoNotOptimize(done);
  }
  state.SetLabel(correction.Summary());
}

void GraphicEq(benchmark::State& state) {
  Fit(state, "corrections/HD 650 GraphicEQ.txt", false);
}

void WideBells(benchmark::State& state) {
  Fit(state, "corrections/Q 0.18 bells.txt", false);
}

void Measurement(benchmark::State& state) {
  Fit(state, "autoeq/Sony WH-1000XM4.csv", true);
}

} // namespace

BENCHMARK(GraphicEq)->Unit(benchmark::kMillisecond);
BENCHMARK(WideBells)->Unit(benchmark::kMillisecond);
BENCHMARK(Measurement)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
