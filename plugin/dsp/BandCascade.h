#pragma once
// The twelve-band cascade over a stereo block. Both loops expect the caller to hold a
// ScopedDenormalFlush (framework/Denormals.h) and allocate nothing. An output channel may be the
// same memory as the input channel of the same index.

#include <cstdint>

#include "plugin/dsp/EQ_filter.h"

constexpr int kNumBands = 12;

// Audio thread. Band k runs when bandOn[k] == 1; bypass skips every band; the output gain
// 10^(0.05 * outGainDb) applies always. Output is bit-identical to ProcessCascadeReference.
void ProcessCascade(EQ_filter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    double** inputs, double** outputs, int nFrames);

// Any thread. The plain loop: per sample, per channel, band after band, the gain factor computed
// for every sample. Kept to hold the fast loop against.
void ProcessCascadeReference(EQ_filter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                             double** inputs, double** outputs, int nFrames);
