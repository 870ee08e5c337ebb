// Compiled with -mavx2; called only when the processor reports AVX2.
#include "dsp/BandKernels.h"
#include "dsp/BandWavefront.h"

void ProcessBandsAvx2(BandFilter* const* on, int nOn, double gain, const BandIo& io) {
  RunKernel<2, 1>(on, nOn, gain, io);
}
