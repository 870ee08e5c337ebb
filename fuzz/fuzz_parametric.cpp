// Arbitrary bytes as a correction file, read strictly and leniently at two rates and placed on the
// bands, and as an AutoEq measurement. Whatever is accepted must fit the plug-in's ranges, and
// every curve read must rise in frequency and give a finite level everywhere.
#include "correction/BandPlan.h"
#include "correction/Measurement.h"
#include "correction/ParametricEq.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const BandLimits kLimits = {{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

bool Within(double value, const ParamRange& range) {
  return std::isfinite(value) && value >= range.min && value <= range.max;
}

void CheckCurve(const std::vector<GraphicPoint>& points) {
  for (size_t i = 0; i < points.size(); ++i)
    if (!(points[i].frequency > 0.0) || !std::isfinite(points[i].gain) ||
        (i > 0 && !(points[i].frequency > points[i - 1].frequency)))
      std::abort();
  for (double f : {1.0, 20.0, 1000.0, 20000.0, 1e6})
    if (!points.empty() && !std::isfinite(GraphicLevelDb(points, f)))
      std::abort();
}

void Check(const std::string& text, double sampleRate, char channel, bool lenient) {
  ParametricEq eq;
  Diagnostics diag;
  diag.lenient = lenient;
  if (!ParseParametric(text, {sampleRate, channel}, eq, diag))
    return;
  for (const GraphicCurve& curve : eq.graphics)
    CheckCurve(curve.points);
  BandPlan plan;
  PlanBands(eq, kLimits, plan);
  if (!Within(plan.out, kLimits.out))
    std::abort();
  for (const BandSetting& band : plan.bands)
    if (band.on && !(Within(band.frequency, kLimits.frequency) && Within(band.gain, kLimits.gain) &&
                     Within(band.q, kLimits.q)))
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(text, 48000.0, 0, false);
  Check(text, 44100.0, 'L', true);
  std::vector<GraphicPoint> measured;
  std::string error;
  if (ReadMeasurement(text, measured, error))
    CheckCurve(measured);
  return 0;
}
