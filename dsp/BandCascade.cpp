/*
 * Packs the enabled bands of a stereo block into a dense pointer list and hands it to one kernel,
 * picked from those the processor supports. Both ProcessCascade overloads only fill a BandIo and
 * go through ProcessCascadeWith, while ProcessCascadeReference steps ProcessSample itself. Filter
 * state stays in the caller's bands between calls, so blocks must arrive in stream order.
 */
#include "dsp/BandCascade.h"

#include <cmath>

#include "dsp/BandKernels.h"

namespace {

// Chosen once when the library loads, before any audio thread can call in.
const BandKernel kBandKernel = SupportedBandKernels().front().run;

// Amplitude decibels: 20 dB gives 10, 0 dB gives 1.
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

std::vector<BandKernelChoice> SupportedBandKernels() {
  std::vector<BandKernelChoice> kernels;
#if defined(__x86_64__)
  // Needed because kBandKernel calls this during static initialisation, when the processor data
  // may not be filled in yet.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
    kernels.push_back({"avx512", ProcessBandsAvx512});
  if (__builtin_cpu_supports("avx2"))
    kernels.push_back({"avx2", ProcessBandsAvx2});
#endif
  // Added unconditionally and last: front() always finds an entry, and a wider kernel wins when
  // present.
  kernels.push_back({"stereo", ProcessBandsStereo});
  return kernels;
}

void ProcessCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    double** inputs, double** outputs, int nFrames) {
  BandIo io;
  io.in64 = inputs;
  io.out64 = outputs;
  io.nFrames = nFrames;
  ProcessCascadeWith(kBandKernel, bands, bandOn, bypass, outGainDb, io);
}

void ProcessCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    float** inputs, float** outputs, int nFrames, bool subnormalInputsAreZero) {
  BandIo io;
  io.in32 = inputs;
  io.out32 = outputs;
  io.nFrames = nFrames;
  io.subnormalInputsAreZero = subnormalInputsAreZero;
  ProcessCascadeWith(kBandKernel, bands, bandOn, bypass, outGainDb, io);
}

void ResetNonFiniteHistories(BandFilter* const* on, int nOn) {
  // One bad value clears all four values of that channel; the band's other channel keeps its
  // history.
  for (int k = 0; k < nOn; ++k)
    for (BandHistory& h : on[k]->history)
      if (!std::isfinite(h.y1) || !std::isfinite(h.y2) || !std::isfinite(h.x1) ||
          !std::isfinite(h.x2))
        h = BandHistory();
}

void ProcessCascadeWith(BandKernel kernel, BandFilter* bands, const uint8_t* bandOn, bool bypass,
                        double outGainDb, const BandIo& io) {
  if (io.nFrames <= 0)
    return;
  BandFilter* on[kNumBands];
  int nOn = 0;
  // With bands 0, 3 and 7 on, the list holds those three in that order. Bypass leaves nOn at 0, so
  // the histories stay frozen.
  for (int k = 0; k < kNumBands && !bypass; ++k) {
    if (bandOn[k] == 1)
      on[nOn++] = &bands[k];
  }
  kernel(on, nOn, OutputFactor(outGainDb), io);
}
