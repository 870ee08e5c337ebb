#include "dsp/BandKernels.h"
#include "dsp/StereoWavefront.h"

void ProcessBandsStereo(BandFilter* const* on, int nOn, double gain, double** inputs,
                        double** outputs, int nFrames) {
  using Run = void (*)(BandFilter* const*, const StereoBlock&);
  static constexpr Run kRun[] = {RunStereo<1>, RunStereo<2>,  RunStereo<3>,  RunStereo<4>,
                                 RunStereo<5>, RunStereo<6>,  RunStereo<7>,  RunStereo<8>,
                                 RunStereo<9>, RunStereo<10>, RunStereo<11>, RunStereo<12>};
  const StereoBlock io{inputs[0], inputs[1], outputs[0], outputs[1], nFrames, Splat(gain)};
  kRun[nOn - 1](on, io);
}
