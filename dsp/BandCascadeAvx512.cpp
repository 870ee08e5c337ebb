// Compiled with -mavx512f; called only when the processor reports AVX-512F.
#include "dsp/BandKernels.h"
#include "dsp/BandWavefront.h"

void ProcessBandsAvx512(BandFilter* const* on, int nOn, double gain, const BandIo& io) {
  RunKernel<4, kAvx512Skew>(on, nOn, gain, io);
}
