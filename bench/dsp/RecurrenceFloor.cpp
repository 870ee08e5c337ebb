#include "bench/dsp/RecurrenceFloor.h"

#include "bench/dsp/WidestVector.h"
#include "dsp/BandFilter.h"

namespace {

BandFilter DesignedBand(double gainDb) {
  BandFilter band;
  band.sampleRate = 48000.0;
  band.frequency = 1000.0;
  band.gain = gainDb;
  band.Q = 0.71;
  UpdateCoefficients(band);
  return band;
}

template <class V> struct Coefficients {
  V b0, b1, b2, a0, a1, a2;
  explicit Coefficients(const BandFilter& band) {
    SetLanes(b0, band.b0);
    SetLanes(b1, band.b1);
    SetLanes(b2, band.b2);
    SetLanes(a0, band.a0);
    SetLanes(a1, band.a1);
    SetLanes(a2, band.a2);
  }
};

constexpr int kInputs = 16;

// The inputs lie in [0.25, 0.75], about 0.5, and the gain of a +3 dB band is 1 to 1.41, so the
// outputs keep well away from zero and bounded.
template <class V> [[gnu::always_inline]] inline double Feedback(const BandFilter& band) {
  const Coefficients<V> c(band);
  V input[kInputs];
  for (int j = 0; j < kInputs; ++j)
    for (int l = 0; l < kLanesOf<V>; ++l)
      input[j][l] = 0.25 + 0.5 * (j * 7 % kInputs) / kInputs + 0.001 * l;
  V x1;
  SetLanes(x1, 0.5);
  V x2 = x1, y1 = x1, y2 = x1;
  for (int step = 0; step < kStepsPerCall; ++step) {
    const V x = input[step % kInputs];
    const V y = ((c.b1 * x1 + c.b0 * x) + c.b2 * x2 - (c.a2 * y2 + c.a1 * y1)) / c.a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
  return SumOfLanes(y1);
}

// A -3 dB band: its b0 < a0 makes the step a contraction in x. The histories are held at 0.5, where
// a constant 0.5 leaves them (the gain at DC is 1), so x settles at 0.5 from where it starts.
template <class V> [[gnu::always_inline]] inline double InputPath(const BandFilter& band) {
  const Coefficients<V> c(band);
  V held;
  SetLanes(held, 0.5);
  V x;
  for (int l = 0; l < kLanesOf<V>; ++l)
    x[l] = 0.75 - 0.01 * l;
  for (int step = 0; step < kStepsPerCall; ++step)
    x = ((c.b1 * held + c.b0 * x) + c.b2 * held - (c.a2 * held + c.a1 * held)) / c.a0;
  return SumOfLanes(x);
}

enum class Chain { kFeedback, kInputPath };

template <class V> [[gnu::always_inline]] inline double Run(Chain chain, const BandFilter& band) {
  return chain == Chain::kFeedback ? Feedback<V>(band) : InputPath<V>(band);
}

double RunXmm(Chain chain, const BandFilter& band) {
  return Run<Xmm>(chain, band);
}

#if defined(__x86_64__)
__attribute__((target("avx512f"))) double RunZmm(Chain chain, const BandFilter& band) {
  return Run<Zmm>(chain, band);
}

__attribute__((target("avx"))) double RunYmm(Chain chain, const BandFilter& band) {
  return Run<Ymm>(chain, band);
}
#endif

double RunWidest(Chain chain, const BandFilter& band) {
#if defined(__x86_64__)
  static const int lanes = WidestVectorLanes();
  if (lanes == 8)
    return RunZmm(chain, band);
  if (lanes == 4)
    return RunYmm(chain, band);
#endif
  return RunXmm(chain, band);
}

} // namespace

double FeedbackChain() {
  static const BandFilter boost = DesignedBand(3.0);
  return RunWidest(Chain::kFeedback, boost);
}

double InputPathChain() {
  static const BandFilter cut = DesignedBand(-3.0);
  return RunWidest(Chain::kInputPath, cut);
}
