// Compiled with -mavx; called only when the processor reports AVX.
#include "plugin/dsp/BandKernels.h"
#include "plugin/dsp/StereoWavefront.h"

#include <immintrin.h>

namespace {

// Two bands of both channels: lanes 0 and 1 are channel 1 and 2 of band 2p, lanes 2 and 3 those
// of band 2p + 1. With the wavefront's lag of one step per band, the upper half of a pair's output
// at step t belongs to one sample earlier than the lower half.
typedef __m256d Pair;

struct PairCoefficients {
  Pair b0, b1, b2, a0, a1, a2;
};

Pair Join(Stereo low, Stereo high) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

PairCoefficients Join(const StereoBand& low, const StereoBand& high) {
  return PairCoefficients{Join(low.b0, high.b0), Join(low.b1, high.b1), Join(low.b2, high.b2),
                          Join(low.a0, high.a0), Join(low.a1, high.a1), Join(low.a2, high.a2)};
}

// The rings of the full steps, one per pair plus the input in front: slot Mod3(t - 2p) of pair p's
// ring holds what the pair wrote at step t. The input sits in the upper half as if it were band
// -1, sample s at slot Mod3(s + 1).
template <int N> struct PairRings {
  static constexpr int kPairs = (N + 1) / 2;
  Pair r[kPairs + 1][3];

  // What band k (-1: the input) wrote at step t, read or written by half.
  Stereo Get(int k, int t) const {
    const Pair& v = r[Ring(k)][Index(k, t)];
    return Stereo{v[Lane(k)], v[Lane(k) + 1]};
  }
  void Set(int k, int t, Stereo value) {
    Pair& v = r[Ring(k)][Index(k, t)];
    v[Lane(k)] = value[0];
    v[Lane(k) + 1] = value[1];
  }

private:
  static int Ring(int k) { return k < 0 ? 0 : k / 2 + 1; }
  static int Index(int k, int t) { return k < 0 ? Mod3(t + 2) : Mod3(t - 2 * (k / 2)); }
  static int Lane(int k) { return k < 0 ? 2 : 2 * (k % 2); }
};

// Pair p's step t, t mod 3 == Phase. Band 2p takes band 2p - 1's outputs from the upper half of
// the ring before, band 2p + 1 takes band 2p's from the lower half of its own ring, one step
// older. Slot `now` of the own ring still holds step t - 3 until it is overwritten; in the ring
// before, steps t - 1, t - 2 and t - 3 sit at the slots named `older`, `now` and `old`.
template <int Phase, int P>
void PairStep(const PairCoefficients& b, const Pair* before, Pair* own) {
  constexpr int now = Mod3(Phase - 2 * P);
  constexpr int old = Mod3(Phase - 2 * P - 1);
  constexpr int older = Mod3(Phase - 2 * P - 2);
  const Pair x = _mm256_permute2f128_pd(before[older], own[old], 0x21);
  const Pair x1 = _mm256_permute2f128_pd(before[now], own[older], 0x21);
  const Pair x2 = _mm256_permute2f128_pd(before[old], own[now], 0x21);
  own[now] = ((b.b1 * x1 + b.b0 * x) + b.b2 * x2 - (b.a2 * own[older] + b.a1 * own[old])) / b.a0;
}

// Pairs from last to first: pair p - 1 overwrites the slot that pair p still reads as its x2.
template <int N, int Phase, int... J>
void RingStep(const PairCoefficients* b, PairRings<N>& rings, const StereoBlock& io, int t,
              std::integer_sequence<int, J...>) {
  constexpr int kLast = PairRings<N>::kPairs - 1;
  const Stereo in = io.Input(t);
  rings.r[0][Mod3(Phase + 1)] = Join(in, in);
  (PairStep<Phase, kLast - J>(b[kLast - J], rings.r[kLast - J], rings.r[kLast - J + 1]), ...);
  const Pair last = rings.r[kLast + 1][Mod3(Phase - 2 * kLast)];
  io.Output(t - (N - 1), N % 2 == 0 ? Stereo(_mm256_extractf128_pd(last, 1))
                                    : Stereo(_mm256_castpd256_pd128(last)));
}

// After step t0 - 1 band k has done sample t0 - 1 - k; band k + 1's x2 is the output of band k
// from step t0 - 3. An odd N pads the last pair with s[N].
template <int N> void ToRings(const StereoBand* s, int t0, PairRings<N>& rings) {
  constexpr int kBands = 2 * PairRings<N>::kPairs;
  rings.Set(-1, t0 - 2, s[0].x1);
  rings.Set(-1, t0 - 3, s[0].x2);
  for (int k = 0; k < kBands; ++k) {
    rings.Set(k, t0 - 1, s[k].y1);
    rings.Set(k, t0 - 2, s[k].y2);
    rings.Set(k, t0 - 3, k + 1 < kBands ? s[k + 1].x2 : Splat(0.0));
  }
}

template <int N> void FromRings(const PairRings<N>& rings, int t1, StereoBand* s) {
  for (int k = 0; k < N; ++k) {
    s[k].y1 = rings.Get(k, t1 - 1);
    s[k].y2 = rings.Get(k, t1 - 2);
    s[k].x1 = rings.Get(k - 1, t1 - 2);
    s[k].x2 = rings.Get(k - 1, t1 - 3);
  }
}

// The schedule of RunStereo, with the full steps on pairs of bands.
template <int N> void RunPairs(EQ_filter* const* on, const StereoBlock& io) {
  constexpr int kPairs = PairRings<N>::kPairs;
  StereoBand s[N + 1];
  LoadBands(on, N, s);
  s[N] = StereoBand{Splat(1.0), Splat(0.0), Splat(0.0), Splat(1.0), Splat(0.0),
                    Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0)};
  RunSchedule<N>(s, io, [&](int t0, int t1) {
    PairCoefficients b[kPairs];
    for (int p = 0; p < kPairs; ++p)
      b[p] = Join(s[2 * p], s[2 * p + 1]);
    PairRings<N> rings{};
    ToRings<N>(s, t0, rings);
    for (int t = t0; t < t1; t += 3) {
      RingStep<N, 0>(b, rings, io, t, std::make_integer_sequence<int, kPairs>());
      RingStep<N, 1>(b, rings, io, t + 1, std::make_integer_sequence<int, kPairs>());
      RingStep<N, 2>(b, rings, io, t + 2, std::make_integer_sequence<int, kPairs>());
    }
    FromRings<N>(rings, t1, s);
  });
  StoreHistories(s, N, on);
}

} // namespace

void ProcessBandsAvx(EQ_filter* const* on, int nOn, double gain, double** inputs, double** outputs,
                     int nFrames) {
  using Run = void (*)(EQ_filter* const*, const StereoBlock&);
  static constexpr Run kRun[] = {RunPairs<1>, RunPairs<2>,  RunPairs<3>,  RunPairs<4>,
                                 RunPairs<5>, RunPairs<6>,  RunPairs<7>,  RunPairs<8>,
                                 RunPairs<9>, RunPairs<10>, RunPairs<11>, RunPairs<12>};
  const StereoBlock io{inputs[0], inputs[1], outputs[0], outputs[1], nFrames, Splat(gain)};
  kRun[nOn - 1](on, io);
}
