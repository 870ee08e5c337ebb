// Compiled with -mavx; called only when the processor reports AVX.
#include "dsp/BandKernels.h"
#include "dsp/StereoWavefront.h"

#include <immintrin.h>

namespace {

// Two bands of both channels: lanes 0 and 1 are channel 1 and 2 of band p, lanes 2 and 3 those
// of band p + P, for P pairs. Band p + P then takes its input from the upper half of pair p - 1
// just as band p takes it from the lower half, so no band needs a value from across the halves
// except band P, the first upper one, whose input is band P - 1's output: the one move across
// per step. An odd count pads the upper half of the last pair with a pass-through band whose
// output nobody reads.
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

// The rings of the full steps: slot Mod3(t) of ring p + 1 holds what pair p wrote at step t.
// Ring 0 feeds pair 0 as if it were pair -1: at step t, the input of sample t + 1 below and band
// P - 1's output of step t above.
template <int N> struct PairRings {
  static constexpr int kPairs = (N + 1) / 2;
  Pair r[kPairs + 1][3];

  // What band k (-1: the input) wrote at step t, read or written by half.
  Stereo Get(int k, int t) const {
    const Pair& v = r[Ring(k)][Mod3(t)];
    return Stereo{v[Lane(k)], v[Lane(k) + 1]};
  }
  void Set(int k, int t, Stereo value) {
    Pair& v = r[Ring(k)][Mod3(t)];
    v[Lane(k)] = value[0];
    v[Lane(k) + 1] = value[1];
  }
  void SetFeed(int t, Stereo input) { r[0][Mod3(t)] = Join(input, Get(kPairs - 1, t)); }

private:
  static int Ring(int k) { return k < 0 ? 0 : k % kPairs + 1; }
  static int Lane(int k) { return k < 0 ? 0 : 2 * (k / kPairs); }
};

// Pair p's step t, t mod 3 == Phase: its inputs are what the ring before holds from steps t - 1,
// t - 2 and t - 3, its feedback what its own holds from t - 1 and t - 2. Slot `now` holds step
// t - 3 until this step overwrites it.
template <int Phase> void PairStep(const PairCoefficients& b, const Pair* before, Pair* own) {
  constexpr int now = Mod3(Phase);
  constexpr int old = Mod3(Phase - 1);
  constexpr int older = Mod3(Phase - 2);
  own[now] = ((b.b1 * before[older] + b.b0 * before[old]) + b.b2 * before[now] -
              (b.a2 * own[older] + b.a1 * own[old])) /
             b.a0;
}

// Pairs from last to first: pair p - 1 overwrites the slot that pair p still reads as its x2.
template <int N, int Phase, int... J>
void RingStep(const PairCoefficients* b, PairRings<N>& rings, const StereoBlock& io, int t,
              std::integer_sequence<int, J...>) {
  constexpr int kPairs = PairRings<N>::kPairs;
  rings.SetFeed(t - 1, io.Input(t));
  (PairStep<Phase>(b[kPairs - 1 - J], rings.r[kPairs - 1 - J], rings.r[kPairs - J]), ...);
  const Pair last = rings.r[(N - 1) % kPairs + 1][Mod3(Phase)];
  io.Output(t - (N - 1), (N - 1) / kPairs == 1 ? Stereo(_mm256_extractf128_pd(last, 1))
                                               : Stereo(_mm256_castpd256_pd128(last)));
}

// After step t0 - 1 band k has done sample t0 - 1 - k; band k + 1's x2 is the output of band k
// from step t0 - 3. The pad, s[N] of an odd N, counts as band N.
template <int N> void ToRings(const StereoBand* s, int t0, PairRings<N>& rings) {
  constexpr int kBands = 2 * PairRings<N>::kPairs;
  for (int k = 0; k < kBands; ++k) {
    rings.Set(k, t0 - 1, s[k].y1);
    rings.Set(k, t0 - 2, s[k].y2);
    rings.Set(k, t0 - 3, k + 1 < kBands ? s[k + 1].x2 : Splat(0.0));
  }
  rings.SetFeed(t0 - 2, s[0].x1);
  rings.SetFeed(t0 - 3, s[0].x2);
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
template <int N> void RunPairs(BandFilter* const* on, const StereoBlock& io) {
  constexpr int kPairs = PairRings<N>::kPairs;
  StereoBand s[N + 1];
  LoadBands(on, N, s);
  s[N] = StereoBand{Splat(1.0), Splat(0.0), Splat(0.0), Splat(1.0), Splat(0.0),
                    Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0)};
  RunSchedule<N>(s, io, [&](int t0, int t1) {
    PairCoefficients b[kPairs];
    for (int p = 0; p < kPairs; ++p)
      b[p] = Join(s[p], s[p + kPairs]);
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

void ProcessBandsAvx(BandFilter* const* on, int nOn, double gain, double** inputs, double** outputs,
                     int nFrames) {
  using Run = void (*)(BandFilter* const*, const StereoBlock&);
  static constexpr Run kRun[] = {RunPairs<1>, RunPairs<2>,  RunPairs<3>,  RunPairs<4>,
                                 RunPairs<5>, RunPairs<6>,  RunPairs<7>,  RunPairs<8>,
                                 RunPairs<9>, RunPairs<10>, RunPairs<11>, RunPairs<12>};
  const StereoBlock io{inputs[0], inputs[1], outputs[0], outputs[1], nFrames, Splat(gain)};
  kRun[nOn - 1](on, io);
}
