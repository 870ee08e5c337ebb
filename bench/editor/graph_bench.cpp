// The response graph redrawn after one band changed: twelve bands on, all four views and a
// measured-looking response, 800 points, the legend over it. Target on one core: 2 ms at full
// scale.

#include "tests/editor/GraphScene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void GraphAfterBandChange(benchmark::State& state) {
  GraphScene scene(int(state.range(0)));
  scene.ShowViews(true, true, true, true);
  for (int b = 0; b < kNumBands; ++b) {
    const int type = b == 0 ? kLowShelf : b == kNumBands - 1 ? kHighShelf : kPeaking;
    scene.SetBand(b, type, 30.0 * std::pow(1.8, b), (b % 5) - 2.0, 1.0 + 0.3 * b);
  }
  for (int i = 0; i < kGraphPoints; ++i)
    scene.response[i].Set(4.0 * std::sin(i * 0.03) + 2.0 * std::sin(i * 0.17));
  scene.target.Set(1.5);
  int step = 0;
  for (auto _ : state) {
    scene.SetBand(4, kPeaking, 400.0, -6.0 + (step++ % 12), 2.0);
    IRECT area(0, 0, kGraphW, kGraphH);
    scene.graphics.Draw(&area);
    benchmark::DoNotOptimize(scene.graphics.GetDrawBitmap()->GetBits());
  }
}
BENCHMARK(GraphAfterBandChange)->Arg(kScaleFull)->Arg(kScaleHalf)->Unit(benchmark::kMillisecond);

} // namespace
