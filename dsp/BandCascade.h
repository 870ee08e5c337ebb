#pragma once
// The twelve-band cascade over a stereo block. Both loops expect the caller to hold a
// ScopedDenormalFlush (framework/Denormals.h) and allocate nothing. An output channel may be the
// same memory as the input channel of the same index.

#include <cstdint>

#include "dsp/BandFilter.h"

constexpr int kNumBands = 12;

// Audio thread. Band k runs when bandOn[k] == 1; bypass skips every band; the output gain
// 10^(0.05 * outGainDb) applies always. Output is bit-identical to ProcessCascadeReference. After
// the block a band channel whose history holds a value that is no number or infinite (from such
// an input sample, or an overflow) starts again from silence, so that one bad sample spoils one
// block rather than that channel for good; finite histories are left untouched.
void ProcessCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    double** inputs, double** outputs, int nFrames);

// Audio thread. The same over 32-bit channels, converted sample by sample inside the loop: bit for
// bit the floats of converting the block to double, the loop above, and converting back under the
// flush. subnormalInputsAreZero says whether the conversion in reads a subnormal float as zero,
// as it does when the caller's own settings flush (the flush of this loop must not decide it).
void ProcessCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    float** inputs, float** outputs, int nFrames, bool subnormalInputsAreZero);

// Any thread. The plain loop: per sample, per channel, band after band, the gain factor computed
// for every sample. Kept to hold the fast loop against.
void ProcessCascadeReference(BandFilter* bands, const uint8_t* bandOn, bool bypass,
                             double outGainDb, double** inputs, double** outputs, int nFrames);
