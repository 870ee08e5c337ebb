#pragma once
// The vectors of doubles the benchmark's own loops run in, each compiled for its instruction set,
// and which of them is the widest this processor has.

typedef double Xmm __attribute__((vector_size(16)));
#if defined(__x86_64__)
typedef double Ymm __attribute__((vector_size(32)));
typedef double Zmm __attribute__((vector_size(64)));
#endif

// Doubles in the widest vector: 8, 4 or 2.
int WidestVectorLanes();
// "512-bit", "256-bit" or "128-bit".
const char* WidestVectorName();

template <class V> constexpr int kLanesOf = int(sizeof(V) / sizeof(double));

// By reference: a vector wider than the file's instruction set may not pass by value.
template <class V> [[gnu::always_inline]] inline void SetLanes(V& value, double lane) {
  for (int l = 0; l < kLanesOf<V>; ++l)
    value[l] = lane;
}

template <class V> [[gnu::always_inline]] inline double SumOfLanes(const V& value) {
  double sum = 0.0;
  for (int l = 0; l < kLanesOf<V>; ++l)
    sum += value[l];
  return sum;
}
