#pragma once
// Denormal strategy: the audio thread runs with subnormals flushed in hardware rather than with
// noise or offsets added to the signal. A biquad's feedback decays into the subnormal range after
// silence, and subnormal arithmetic costs up to a hundred times a normal operation on x86, enough
// to overrun a block. While a ScopedDenormalFlush lives, results that would be subnormal become
// zero (FTZ) and subnormal inputs read as zero (DAZ); the caller's settings come back when it ends,
// so a host thread that relies on IEEE behaviour keeps it. On x86-64 the underflow and denormal
// exceptions are masked as well, so a host that unmasked them cannot trap inside the loop. On
// aarch64 FPCR.FZ does both flushes. Elsewhere nothing is changed.

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#if defined(__x86_64__) || defined(_M_X64)

// MXCSR bits: flush-to-zero (15), underflow mask (11), denormal mask (8), denormals-are-zero (6).
constexpr uint32_t kMxcsrFlushToZero = 1u << 15;
constexpr uint32_t kMxcsrUnderflowMask = 1u << 11;
constexpr uint32_t kMxcsrDenormalMask = 1u << 8;
constexpr uint32_t kMxcsrDenormalsAreZero = 1u << 6;
constexpr uint32_t kMxcsrFlushBits =
    kMxcsrFlushToZero | kMxcsrUnderflowMask | kMxcsrDenormalMask | kMxcsrDenormalsAreZero;
static_assert(kMxcsrFlushBits == 0x8940, "MXCSR flush bits");

class ScopedDenormalFlush {
public:
  ScopedDenormalFlush() : mPrevious(_mm_getcsr()) {
    mChanged = (mPrevious & kMxcsrFlushBits) != kMxcsrFlushBits;
    if (mChanged)
      _mm_setcsr(mPrevious | kMxcsrFlushBits);
  }
  ~ScopedDenormalFlush() {
    if (mChanged)
      _mm_setcsr(mPrevious);
  }

  // Whether the caller's own settings already read subnormal inputs as zero (DAZ).
  bool CallerReadsSubnormalsAsZero() const { return (mPrevious & kMxcsrDenormalsAreZero) != 0; }

  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
  uint32_t mPrevious;
  bool mChanged;
};

#elif defined(__aarch64__)

// FPCR.FZ (bit 24): subnormal inputs and results are flushed to zero.
constexpr uint64_t kFpcrFlushToZero = 1ull << 24;

class ScopedDenormalFlush {
public:
  ScopedDenormalFlush() {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(mPrevious));
    mChanged = (mPrevious & kFpcrFlushToZero) == 0;
    if (mChanged) {
      const uint64_t flushed = mPrevious | kFpcrFlushToZero;
      __asm__ __volatile__("msr fpcr, %0" : : "r"(flushed));
    }
  }
  ~ScopedDenormalFlush() {
    if (mChanged)
      __asm__ __volatile__("msr fpcr, %0" : : "r"(mPrevious));
  }

  // Whether the caller's own settings already read subnormal inputs as zero (FZ).
  bool CallerReadsSubnormalsAsZero() const { return !mChanged; }

  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
  uint64_t mPrevious;
  bool mChanged;
};

#else

class ScopedDenormalFlush {
public:
  ScopedDenormalFlush() = default;
  bool CallerReadsSubnormalsAsZero() const { return false; }
  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;
};

#endif
