#include "bench/dsp/DividerLimit.h"

#include "bench/dsp/WidestVector.h"

namespace {

constexpr int kChains = 16;

// kChains chains, so that each division's latency hides behind the others'. Inlined into a
// function compiled for the vector's instruction set. The divisor and the values are of the
// size the bands' a0 and samples have, which keeps every result normal.
template <class V> [[gnu::always_inline]] inline double Divide() {
  V value[kChains], divisor;
  for (int l = 0; l < kLanesOf<V>; ++l)
    divisor[l] = 1.0650743 + 0.001 * l;
  for (int j = 0; j < kChains; ++j)
    for (int l = 0; l < kLanesOf<V>; ++l)
      value[j][l] = 0.5 + 0.01 * j + 0.001 * l;
  for (int repeat = 0; repeat < kDivisionsPerCall / kChains; ++repeat) {
    for (int j = 0; j < kChains; ++j)
      value[j] = value[j] / divisor;
  }
  double sum = 0.0;
  for (int j = 0; j < kChains; ++j)
    sum += SumOfLanes(value[j]);
  return sum;
}

double DivideXmm() {
  return Divide<Xmm>();
}

#if defined(__x86_64__)
__attribute__((target("avx512f"))) double DivideZmm() {
  return Divide<Zmm>();
}

__attribute__((target("avx"))) double DivideYmm() {
  return Divide<Ymm>();
}
#endif

} // namespace

double DivideIndependently() {
#if defined(__x86_64__)
  static const int lanes = WidestVectorLanes();
  if (lanes == 8)
    return DivideZmm();
  if (lanes == 4)
    return DivideYmm();
#endif
  return DivideXmm();
}
