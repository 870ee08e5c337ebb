// Compiled with -mavx; called only when the processor reports AVX.
#include "plugin/dsp/BandKernels.h"
#include "plugin/dsp/StereoWavefront.h"

#include <immintrin.h>

namespace {

// Bands 2p (lanes 0 and 1: channel 1 and 2) and 2p + 1 (lanes 2 and 3) of one pair.
struct PairBand {
  __m256d b0, b1, b2, a0, a1, a2;
  __m256d y1, y2, x1, x2;
};

__m256d Join(Stereo low, Stereo high) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}
Stereo Low(__m256d v) {
  return _mm256_castpd256_pd128(v);
}
Stereo High(__m256d v) {
  return _mm256_extractf128_pd(v, 1);
}

PairBand Join(const StereoBand& low, const StereoBand& high) {
  return PairBand{Join(low.b0, high.b0), Join(low.b1, high.b1), Join(low.b2, high.b2),
                  Join(low.a0, high.a0), Join(low.a1, high.a1), Join(low.a2, high.a2),
                  Join(low.y1, high.y1), Join(low.y2, high.y2), Join(low.x1, high.x1),
                  Join(low.x2, high.x2)};
}

void Split(const PairBand& pair, StereoBand& low, StereoBand& high) {
  low = StereoBand{Low(pair.b0), Low(pair.b1), Low(pair.b2), Low(pair.a0), Low(pair.a1),
                   Low(pair.a2), Low(pair.y1), Low(pair.y2), Low(pair.x1), Low(pair.x2)};
  high = StereoBand{High(pair.b0), High(pair.b1), High(pair.b2), High(pair.a0), High(pair.a1),
                    High(pair.a2), High(pair.y1), High(pair.y2), High(pair.x1), High(pair.x2)};
}

__m256d StepPair(PairBand& b, __m256d x) {
  const __m256d y = ((b.b1 * b.x1 + b.b0 * x) + b.b2 * b.x2 - (b.a2 * b.y2 + b.a1 * b.y1)) / b.a0;
  b.x2 = b.x1;
  b.x1 = x;
  b.y2 = b.y1;
  b.y1 = y;
  return y;
}

// The full steps of the wavefront with two bands per vector. Band 2p + 1 takes band 2p's
// previous output from its own pair, band 2p takes band 2p - 1's from the pair before. An odd N
// fills the last pair's upper half with a pass-through band whose output nobody reads.
template <int N>
void FullPairSteps(PairBand (&q)[(N + 1) / 2], const StereoBlock& io, int tBegin, int tEnd) {
  constexpr int P = (N + 1) / 2;
  for (int t = tBegin; t < tEnd; ++t) {
#pragma GCC unroll 6
    for (int p = P - 1; p > 0; --p)
      StepPair(q[p], _mm256_permute2f128_pd(q[p - 1].y1, q[p].y1, 0x21));
    StepPair(q[0], Join(io.Input(t), Low(q[0].y1)));
    io.Output(t - (N - 1), N % 2 == 0 ? High(q[P - 1].y1) : Low(q[P - 1].y1));
  }
}

template <int N> void RunPairs(EQ_filter* const* on, const StereoBlock& io) {
  constexpr int P = (N + 1) / 2;
  if (io.nFrames <= N - 1) {
    RunStereo<N>(on, io);
    return;
  }
  StereoBand s[N + 1]; // the last one is the pass-through that pads an odd N
  LoadBands(on, N, s);
  s[N] = StereoBand{Splat(1.0), Splat(0.0), Splat(0.0), Splat(1.0), Splat(0.0),
                    Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0), Splat(0.0)};
  RampSteps<N>(s, io, 0, N - 1);
  PairBand q[P];
  for (int p = 0; p < P; ++p)
    q[p] = Join(s[2 * p], s[2 * p + 1]);
  FullPairSteps<N>(q, io, N - 1, io.nFrames);
  for (int p = 0; p < P; ++p)
    Split(q[p], s[2 * p], s[2 * p + 1]);
  RampSteps<N>(s, io, io.nFrames, io.nFrames + N - 1);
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
