#include "dsp/BandCascade.h"

#include <cmath>

#include "dsp/BandKernels.h"

namespace {

// Chosen once when the library loads, before any audio thread can call in.
BandKernel ChooseKernel() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx"))
    return ProcessBandsAvx;
#endif
  return ProcessBandsStereo;
}

const BandKernel kBandKernel = ChooseKernel();

double OutputFactor(double outGainDb) {
  return std::pow(10.0, 0.05 * outGainDb);
}

} // namespace

void ProcessCascadeReference(BandFilter* bands, const uint8_t* bandOn, bool bypass,
                             double outGainDb, double** inputs, double** outputs, int nFrames) {
  for (int i = 0; i < nFrames; ++i) {
    for (int channel = 0; channel < 2; ++channel) {
      double x = inputs[channel][i];
      if (!bypass) {
        for (int k = 0; k < kNumBands; ++k) {
          if (bandOn[k] == 1)
            x = ProcessSample(bands[k], channel, x);
        }
      }
      outputs[channel][i] = x * OutputFactor(outGainDb);
    }
  }
}

void ProcessCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    double** inputs, double** outputs, int nFrames) {
  ProcessCascadeWith(kBandKernel, bands, bandOn, bypass, outGainDb, inputs, outputs, nFrames);
  RecoverNonFiniteHistories(bands);
}

void RecoverNonFiniteHistories(BandFilter* bands) {
  // v - v is 0 for every finite v and NaN for a NaN or an infinity: one sum tells them all apart
  // without a branch per value.
  double spoilt = 0.0;
  for (int k = 0; k < kNumBands; ++k)
    for (const BandHistory& h : bands[k].history)
      spoilt += (h.y1 - h.y1) + (h.y2 - h.y2) + (h.x1 - h.x1) + (h.x2 - h.x2);
  if (spoilt == 0.0)
    return;
  for (int k = 0; k < kNumBands; ++k)
    for (BandHistory& h : bands[k].history)
      if (!std::isfinite(h.y1) || !std::isfinite(h.y2) || !std::isfinite(h.x1) ||
          !std::isfinite(h.x2))
        h = BandHistory();
}

void ProcessCascadeWith(BandKernel kernel, BandFilter* bands, const uint8_t* bandOn, bool bypass,
                        double outGainDb, double** inputs, double** outputs, int nFrames) {
  if (nFrames <= 0)
    return;
  const double gain = OutputFactor(outGainDb);
  BandFilter* on[kNumBands];
  int nOn = 0;
  for (int k = 0; k < kNumBands && !bypass; ++k) {
    if (bandOn[k] == 1)
      on[nOn++] = &bands[k];
  }
  if (nOn == 0) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < nFrames; ++i)
        outputs[channel][i] = inputs[channel][i] * gain;
    }
    return;
  }
  kernel(on, nOn, gain, inputs, outputs, nFrames);
}
