// Arbitrary bytes as a parametric EQ file for quillmoor-render, read strictly and leniently at two
// rates and placed on the bands. Whatever is accepted must fit the plug-in's ranges.
#include "plugin/correction/BandPlan.h"
#include "plugin/correction/ParametricEq.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const BandLimits kLimits = {{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

bool Within(double value, const ParamRange& range) {
  return std::isfinite(value) && value >= range.min && value <= range.max;
}

void Check(const std::string& text, double sampleRate, char channel, bool lenient) {
  ParametricEq eq;
  Diagnostics diag;
  diag.lenient = lenient;
  if (!ParseParametric(text, {sampleRate, channel}, eq, diag))
    return;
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
  return 0;
}
