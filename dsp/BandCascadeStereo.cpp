#include "dsp/BandKernels.h"
#include "dsp/BandWavefront.h"

// One band per vector leaves the divider twelve divisions a step; the skew of one keeps the
// ramps short.
void ProcessBandsStereo(BandFilter* const* on, int nOn, double gain, const BandIo& io) {
  RunKernel<1, 1>(on, nOn, gain, io);
}
