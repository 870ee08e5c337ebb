#pragma once
// Internal to qm_dsp: the block loops over the enabled bands, one object per instruction set.
// on[0..nOn) are the enabled bands in cascade order (0 <= nOn <= kNumBands; none: the gain
// alone); gain is the output factor; io.nFrames > 0. After the block a channel of an enabled band
// whose history holds a value that is no number or infinite starts again from silence. Audio
// thread, inside the caller's ScopedDenormalFlush.

#include <cstdint>
#include <vector>

#include "dsp/BandFilter.h"

// Two channels of one block, either 64-bit (in64 and out64 set) or 32-bit (in32 and out32).
// A 32-bit sample becomes a double as it enters the loop and a float as it leaves it: the same
// bits as converting the whole block before and after. The flush makes the way out give zero for
// what would be a subnormal float; the way in keeps a subnormal float's value unless
// subnormalInputsAreZero, the caller's own setting.
struct BandIo {
  double* const* in64 = nullptr;
  double* const* out64 = nullptr;
  float* const* in32 = nullptr;
  float* const* out32 = nullptr;
  int nFrames = 0;
  bool subnormalInputsAreZero = false;
};

// What a kernel calls when the histories it wrote hold such a value: those channels of on[0..nOn)
// start again from silence.
void ResetNonFiniteHistories(BandFilter* const* on, int nOn);

using BandKernel = void (*)(BandFilter* const* on, int nOn, double gain, const BandIo& io);

// One band of both channels per 128-bit vector (SSE2 on x86-64, the portable path elsewhere).
void ProcessBandsStereo(BandFilter* const* on, int nOn, double gain, const BandIo& io);

#if defined(__x86_64__)
// Two bands per 256-bit vector; only where the processor has AVX2.
void ProcessBandsAvx2(BandFilter* const* on, int nOn, double gain, const BandIo& io);
// Four bands per 512-bit vector; only where the processor has AVX-512F.
void ProcessBandsAvx512(BandFilter* const* on, int nOn, double gain, const BandIo& io);
#endif

struct BandKernelChoice {
  const char* name;
  BandKernel run;
};

// Any thread: every kernel this processor can run, the one ProcessCascade uses first.
std::vector<BandKernelChoice> SupportedBandKernels();

// ProcessCascade with the given kernel in place of the one chosen for this processor.
void ProcessCascadeWith(BandKernel kernel, BandFilter* bands, const uint8_t* bandOn, bool bypass,
                        double outGainDb, const BandIo& io);
