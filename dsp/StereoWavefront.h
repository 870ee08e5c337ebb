#pragma once
// Internal to qm_dsp: the block-local form of the enabled bands and the wavefront schedule that
// the instruction-set files share. Everything here sits in an anonymous namespace on purpose: each
// file is compiled for its own instruction set, and one shared out-of-line copy (a debug build
// keeps inline members and constexpr helpers out of line) would let the linker carry one file's
// instructions into the other's callers. The build checks the kernel objects for that.
//
// The schedule: at step t, band k works on sample t - k and takes as input the output that band
// k - 1 produced one step earlier. Within a step the bands are independent, so the divisions of
// all bands overlap instead of waiting for each other; bands run from last to first within a step
// so that each still reads its predecessor's previous output. Every band computes exactly the
// per-sample step of BandFilter.h, in its order, so the output matches the plain loop to the bit.

#include <utility>

#include "dsp/BandFilter.h"

namespace {

// Channel 1 and 2 of one value. A compiler vector: SSE2 on x86-64, NEON on aarch64, a pair of
// scalars elsewhere; lane by lane it is the same IEEE arithmetic as double.
typedef double Stereo __attribute__((vector_size(16)));

struct StereoBand {
  Stereo b0, b1, b2, a0, a1, a2;
  Stereo y1, y2, x1, x2;
};

inline Stereo Splat(double value) {
  return Stereo{value, value};
}

inline void LoadBands(BandFilter* const* on, int nOn, StereoBand* local) {
  for (int k = 0; k < nOn; ++k) {
    const BandFilter& band = *on[k];
    const BandHistory& h1 = band.history[0];
    const BandHistory& h2 = band.history[1];
    local[k] = StereoBand{Splat(band.b0),       Splat(band.b1),       Splat(band.b2),
                          Splat(band.a0),       Splat(band.a1),       Splat(band.a2),
                          Stereo{h1.y1, h2.y1}, Stereo{h1.y2, h2.y2}, Stereo{h1.x1, h2.x1},
                          Stereo{h1.x2, h2.x2}};
  }
}

inline void StoreHistories(const StereoBand* local, int nOn, BandFilter* const* on) {
  for (int k = 0; k < nOn; ++k) {
    const StereoBand& s = local[k];
    for (int c = 0; c < 2; ++c)
      on[k]->history[c] = BandHistory{s.y1[c], s.y2[c], s.x1[c], s.x2[c]};
  }
}

inline Stereo StepBand(StereoBand& b, Stereo x) {
  const Stereo y = ((b.b1 * b.x1 + b.b0 * x) + b.b2 * b.x2 - (b.a2 * b.y2 + b.a1 * b.y1)) / b.a0;
  b.x2 = b.x1;
  b.x1 = x;
  b.y2 = b.y1;
  b.y1 = y;
  return y;
}

struct StereoBlock {
  const double* in1;
  const double* in2;
  double* out1;
  double* out2;
  int nFrames;
  Stereo gain;

  Stereo Input(int i) const { return Stereo{in1[i], in2[i]}; }
  void Output(int i, Stereo y) const {
    const Stereo scaled = y * gain;
    out1[i] = scaled[0];
    out2[i] = scaled[1];
  }
};

// Steps [tBegin, tEnd) of the schedule for N bands, each band only while its sample lies in the
// block: the ramps at the start and end of a block, or a whole block shorter than N.
template <int N> inline void RampSteps(StereoBand* s, const StereoBlock& io, int tBegin, int tEnd) {
  for (int t = tBegin; t < tEnd; ++t) {
    for (int k = N - 1; k >= 0; --k) {
      const int i = t - k;
      if (i < 0 || i >= io.nFrames)
        continue;
      const Stereo y = StepBand(s[k], k == 0 ? io.Input(i) : s[k - 1].y1);
      if (k == N - 1)
        io.Output(i, y);
    }
  }
}

// Where every band has a sample, band k's inputs are band k - 1's outputs. The full steps then
// keep the histories as rings of the last three outputs of each band, ring 0 holding the input:
// band k reads x, x1, x2 from ring k and y1, y2 from ring k + 1, and writes one value per step
// instead of shifting four. Sample i lives in slot i mod 3, so three steps in a row address
// every slot by a constant.
template <int N> using StereoRings = Stereo[N + 1][3];

constexpr int Mod3(int value) {
  return (value % 3 + 3) % 3;
}

template <int Phase, int K> inline void RingBand(const StereoBand& b, Stereo* x, Stereo* y) {
  constexpr int i = Mod3(Phase - K);
  constexpr int i1 = Mod3(Phase - K - 1);
  constexpr int i2 = Mod3(Phase - K - 2);
  y[i] = ((b.b1 * x[i1] + b.b0 * x[i]) + b.b2 * x[i2] - (b.a2 * y[i2] + b.a1 * y[i1])) / b.a0;
}

// Step t, t mod 3 == Phase. Bands from last to first: band k - 1 overwrites the slot that band k
// still reads as its x2.
template <int N, int Phase, int... J>
inline void RingStep(const StereoBand* s, StereoRings<N>& r, const StereoBlock& io, int t,
                     std::integer_sequence<int, J...>) {
  r[0][Phase] = io.Input(t);
  (RingBand<Phase, N - 1 - J>(s[N - 1 - J], r[N - 1 - J], r[N - J]), ...);
  io.Output(t - (N - 1), r[N][Mod3(Phase - (N - 1))]);
}

// After step t0 - 1, band k has done sample t0 - 1 - k. Band k + 1's x2 is the one output of
// band k that its own history no longer holds.
template <int N> inline void ToRings(const StereoBand* s, int t0, StereoRings<N>& r) {
  r[0][Mod3(t0 - 1)] = s[0].x1;
  r[0][Mod3(t0 - 2)] = s[0].x2;
  for (int k = 0; k < N; ++k) {
    const int i = t0 - 1 - k;
    r[k + 1][Mod3(i)] = s[k].y1;
    r[k + 1][Mod3(i - 1)] = s[k].y2;
    if (k + 1 < N)
      r[k + 1][Mod3(i - 2)] = s[k + 1].x2;
  }
}

template <int N> inline void FromRings(const StereoRings<N>& r, int t1, StereoBand* s) {
  for (int k = 0; k < N; ++k) {
    const int i = t1 - 1 - k;
    s[k].y1 = r[k + 1][Mod3(i)];
    s[k].y2 = r[k + 1][Mod3(i - 1)];
    s[k].x1 = r[k][Mod3(i)];
    s[k].x2 = r[k][Mod3(i - 1)];
  }
}

// The ring form needs every band two samples into the block and starts at a step divisible by 3.
template <int N> constexpr int FirstRingStep() {
  return (N + 1 + 2) / 3 * 3;
}

// The schedule over a whole block: ramp in, triples of full steps, ramp out. fullSteps(t0, t1)
// runs steps [t0, t1) on the bands of s, t0 divisible by 3 and t1 - t0 by 3. A block too short
// for one triple is all ramp.
template <int N, class FullSteps>
inline void RunSchedule(StereoBand* s, const StereoBlock& io, FullSteps&& fullSteps) {
  constexpr int t0 = FirstRingStep<N>();
  const int t1 = io.nFrames < t0 ? t0 : t0 + (io.nFrames - t0) / 3 * 3;
  if (t1 == t0) {
    RampSteps<N>(s, io, 0, io.nFrames + N - 1);
    return;
  }
  RampSteps<N>(s, io, 0, t0);
  fullSteps(t0, t1);
  RampSteps<N>(s, io, t1, io.nFrames + N - 1);
}

template <int N> void RunStereo(BandFilter* const* on, const StereoBlock& io) {
  StereoBand s[N];
  LoadBands(on, N, s);
  RunSchedule<N>(s, io, [&](int t0, int t1) {
    StereoRings<N> r;
    ToRings<N>(s, t0, r);
    for (int t = t0; t < t1; t += 3) {
      RingStep<N, 0>(s, r, io, t, std::make_integer_sequence<int, N>());
      RingStep<N, 1>(s, r, io, t + 1, std::make_integer_sequence<int, N>());
      RingStep<N, 2>(s, r, io, t + 2, std::make_integer_sequence<int, N>());
    }
    FromRings<N>(r, t1, s);
  });
  StoreHistories(s, N, on);
}

} // namespace
