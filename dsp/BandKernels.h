#pragma once
// Internal to qm_dsp: the block loops over the enabled bands, one per instruction set.
// on[0..nOn) are the enabled bands in cascade order (1 <= nOn <= kNumBands); gain is the output
// factor; nFrames > 0. Audio thread, inside the caller's ScopedDenormalFlush.

#include <cstdint>

#include "dsp/BandFilter.h"

using BandKernel = void (*)(BandFilter* const* on, int nOn, double gain, double** inputs,
                            double** outputs, int nFrames);

// Both channels of a band in one 128-bit vector (SSE2 on x86-64, the portable path elsewhere).
void ProcessBandsStereo(BandFilter* const* on, int nOn, double gain, double** inputs,
                        double** outputs, int nFrames);

// ProcessCascade with the given kernel in place of the one chosen for this processor.
void ProcessCascadeWith(BandKernel kernel, BandFilter* bands, const uint8_t* bandOn, bool bypass,
                        double outGainDb, double** inputs, double** outputs, int nFrames);

#if defined(__x86_64__)
// Two bands of both channels in one 256-bit vector; only where the processor has AVX.
void ProcessBandsAvx(BandFilter* const* on, int nOn, double gain, double** inputs, double** outputs,
                     int nFrames);
#endif
