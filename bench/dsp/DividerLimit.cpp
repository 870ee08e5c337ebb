#include "bench/dsp/DividerLimit.h"

namespace {

typedef double Xmm __attribute__((vector_size(16)));
#if defined(__x86_64__)
typedef double Ymm __attribute__((vector_size(32)));
typedef double Zmm __attribute__((vector_size(64)));
#endif

constexpr int kChains = 16;

// kChains chains, so that each division's latency hides behind the others'. Inlined into a
// function compiled for the vector's instruction set. The divisor and the values are of the
// size the bands' a0 and samples have, which keeps every result normal.
template <class V> [[gnu::always_inline]] inline double Divide() {
  constexpr int kLanes = int(sizeof(V) / sizeof(double));
  V value[kChains], divisor;
  for (int l = 0; l < kLanes; ++l)
    divisor[l] = 1.0650743 + 0.001 * l;
  for (int j = 0; j < kChains; ++j)
    for (int l = 0; l < kLanes; ++l)
      value[j][l] = 0.5 + 0.01 * j + 0.001 * l;
  for (int repeat = 0; repeat < kDivisionsPerCall / kChains; ++repeat) {
    for (int j = 0; j < kChains; ++j)
      value[j] = value[j] / divisor;
  }
  double sum = 0.0;
  for (int j = 0; j < kChains; ++j)
    for (int l = 0; l < kLanes; ++l)
      sum += value[j][l];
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

int Widest() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
}
#else
int Widest() {
  return 2;
}
#endif

} // namespace

const char* WidestDivisionName() {
  return Widest() == 8 ? "512-bit" : Widest() == 4 ? "256-bit" : "128-bit";
}

int WidestDivisionLanes() {
  return Widest();
}

double DivideIndependently() {
#if defined(__x86_64__)
  static const int lanes = Widest();
  if (lanes == 8)
    return DivideZmm();
  if (lanes == 4)
    return DivideYmm();
#endif
  return DivideXmm();
}
