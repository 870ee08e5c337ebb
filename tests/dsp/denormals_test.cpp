/*
 * Checks the scoped switch that makes the processor treat subnormal numbers as zero. One test
 * works on plain arithmetic: it multiplies inside and after the scope and looks at the results.
 * The x86-64 test reads the control register itself, over several starting values and with scopes
 * nested.
 */
#include "framework/Denormals.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Kept out of the optimiser's reach so the arithmetic happens at run time, under the live mode.
double Opaque(double value) {
  volatile double v = value;
  return v;
}

} // namespace

TEST(ScopedDenormalFlush, SubnormalResultsAndInputsBecomeZeroOnlyWhileItLives) {
  const double tiny = Opaque(DBL_MIN / 4.0);
  ASSERT_EQ(std::fpclassify(tiny), FP_SUBNORMAL);
  {
    ScopedDenormalFlush flush;
    EXPECT_EQ(Opaque(DBL_MIN) * Opaque(0.25), 0.0) << "a subnormal result must flush to zero";
    // Without the flush this product is exactly DBL_MIN, a normal number, so only a zeroed input
    // can make it 0.
    EXPECT_EQ(tiny * Opaque(4.0), 0.0) << "a subnormal input must read as zero";
  }
  EXPECT_EQ(std::fpclassify(Opaque(DBL_MIN) * Opaque(0.25)), FP_SUBNORMAL)
      << "gradual underflow must come back once the scope ends";
}

#if defined(__x86_64__)
TEST(ScopedDenormalFlush, SetsTheFourMxcsrBitsAndRestoresTheCallersRegister) {
  const unsigned saved = _mm_getcsr();
  const struct {
    const char* name;
    unsigned before;
  } cases[] = {
      {"default", 0x1F80u},
      {"round toward zero", 0x7F80u},
      {"flush-to-zero alone", 0x1F80u | 0x8000u},
      {"all four already set", 0x1F80u | 0x8940u},
  };
  // In the default case 0x1F80 | 0x8940 gives 0x9FC0, and 0x1F80 must return afterwards.
  for (const auto& c : cases) {
    _mm_setcsr(c.before);
    {
      ScopedDenormalFlush flush;
      EXPECT_EQ(_mm_getcsr(), c.before | 0x8940u) << c.name << ": the other bits must stay";
      {
        ScopedDenormalFlush nested;
        EXPECT_EQ(_mm_getcsr(), c.before | 0x8940u) << c.name << ": nested";
      }
      EXPECT_EQ(_mm_getcsr(), c.before | 0x8940u) << c.name << ": a nested scope ended";
    }
    EXPECT_EQ(_mm_getcsr(), c.before) << c.name << ": the caller's MXCSR must come back";
  }
  // The cases overwrite the thread's register, so it is put back for the tests that follow.
  _mm_setcsr(saved);
}
#endif
