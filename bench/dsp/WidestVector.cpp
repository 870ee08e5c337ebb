/*
 * Asks the processor at run time for its widest vector, in doubles.
 */
#include "bench/dsp/WidestVector.h"

int WidestVectorLanes() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  // Widest first, since a processor with AVX-512F also supports AVX.
  return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
#else
  return 2;
#endif
}

const char* WidestVectorName() {
  const int lanes = WidestVectorLanes();
  return lanes == 8 ? "512-bit" : lanes == 4 ? "256-bit" : "128-bit";
}
