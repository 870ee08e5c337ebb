#pragma once
// Internal to qm_dsp: the block loop over the enabled bands that every instruction-set file
// instantiates for its own vector width. Everything here sits in an anonymous namespace on
// purpose: each file is compiled for its own instruction set, and one shared out-of-line copy (a
// debug build keeps inline functions and templates out of line) would let the linker carry one
// file's instructions into the other's callers. The build checks the kernel objects for that.
//
// The schedule, a wavefront: at step t band k works on sample t - S k and takes as input what
// band k - 1 produced S steps earlier. Within a step the bands are independent, so the divisions
// of all bands overlap instead of waiting for each other; every division of a step depends only
// on divisions of earlier steps. Each band computes exactly the per-sample step of BandFilter.h,
// in its order, so the output matches the plain loop to the bit. At the block's start and end,
// where some bands' samples lie outside it, the same vector steps run with a mask: a band outside
// the block leaves its values alone.
//
// Lanes: a vector of G groups holds both channels of G bands. With P = ceil(N / G) vectors,
// vector p holds bands p, p + P, ..., so band k + 1 sits in the group of band k in the next
// vector, except band gP, which takes band gP - 1's output from group g - 1 of the last vector:
// one shift across the groups per step. Lanes past the N bands hold pass-through bands whose
// output nobody reads.
//
// Denormals: none of this flushes anything; the caller's ScopedDenormalFlush does, for the
// arithmetic and for both conversions of 32-bit samples (see Io32).

#include <cstdint>
#include <cstring>
#include <utility>

#include "dsp/BandCascade.h"
#include "dsp/BandFilter.h"
#include "dsp/BandKernels.h"

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace {

// Channel 1 and 2 of one value. A compiler vector: SSE2 on x86-64, NEON on aarch64, a pair of
// scalars elsewhere; lane by lane it is the same IEEE arithmetic as double.
typedef double Stereo __attribute__((vector_size(16)));

template <int G> struct WideOf { typedef double Type __attribute__((vector_size(16 * G))); };
template <int G> using Wide = typename WideOf<G>::Type;

inline Stereo Splat(double value) {
  return Stereo{value, value};
}

struct StereoBand {
  Stereo b0, b1, b2, a0, a1, a2;
  Stereo y1, y2, x1, x2;
};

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

// v - v is 0 for every finite v and NaN for a NaN or an infinity: one sum of them tells the
// histories apart without a branch per value.
[[gnu::always_inline]] inline Stereo Spoilt(Stereo v) {
  return v - v;
}

inline void ResetIfSpoilt(Stereo spoilt, BandFilter* const* on, int nOn) {
  if (__builtin_expect(spoilt[0] != 0.0 || spoilt[1] != 0.0, 0))
    ResetNonFiniteHistories(on, nOn);
}

// The per-sample step of BandFilter.h, in its order, for any vector of values and c holding the
// coefficients alike.
template <class C, class V>
[[gnu::always_inline]] inline V Step(const C& c, V x, V x1, V x2, V y1, V y2) {
  return ((c.b1 * x1 + c.b0 * x) + c.b2 * x2 - (c.a2 * y2 + c.a1 * y1)) / c.a0;
}

[[gnu::always_inline]] inline Stereo StepBand(StereoBand& b, Stereo x) {
  const Stereo y = Step(b, x, b.x1, b.x2, b.y1, b.y2);
  b.x2 = b.x1;
  b.x1 = x;
  b.y2 = b.y1;
  b.y1 = y;
  return y;
}

// ---- Samples in and out ----

struct Io64 {
  const double* in1;
  const double* in2;
  double* out1;
  double* out2;

  [[gnu::always_inline]] Stereo Input(int i) const { return Stereo{in1[i], in2[i]}; }
  [[gnu::always_inline]] void Store(int i, Stereo value) const {
    out1[i] = value[0];
    out2[i] = value[1];
  }
};

// Under the flush a subnormal float converts to zero. Its value is its fraction bits as an
// integer times 2^-149: both factors and the product are normal doubles, which no flush touches.
inline double SubnormalFloatValue(uint32_t bits) {
  const double magnitude = double(int32_t(bits & 0x007fffffu)) * 0x1p-149;
  return bits >> 31 ? -magnitude : magnitude;
}

inline bool IsSubnormalFloat(uint32_t bits) {
  return (bits & 0x7fffffffu) - 1u < 0x007fffffu;
}

inline uint32_t FloatBits(const float* sample) {
  uint32_t bits;
  std::memcpy(&bits, sample, sizeof bits);
  return bits;
}

// The conversion out, float(value) under the flush, gives zero where the float would be
// subnormal: what the framework's conversion after ProcessDoubleReplacing gives.
struct Io32 {
  const float* in1;
  const float* in2;
  float* out1;
  float* out2;
  bool subnormalsAreZero;

  [[gnu::always_inline]] Stereo Input(int i) const {
    const Stereo x = {double(in1[i]), double(in2[i])};
    if (__builtin_expect(!subnormalsAreZero, 1)) {
      const uint32_t bits1 = FloatBits(in1 + i), bits2 = FloatBits(in2 + i);
      if (__builtin_expect(IsSubnormalFloat(bits1) || IsSubnormalFloat(bits2), 0))
        return Stereo{IsSubnormalFloat(bits1) ? SubnormalFloatValue(bits1) : x[0],
                      IsSubnormalFloat(bits2) ? SubnormalFloatValue(bits2) : x[1]};
    }
    return x;
  }
  [[gnu::always_inline]] void Store(int i, Stereo value) const {
    out1[i] = float(value[0]);
    out2[i] = float(value[1]);
  }
};

template <class Io> struct Block {
  Io io;
  int nFrames;
  Stereo gain;

  [[gnu::always_inline]] Stereo Input(int i) const { return io.Input(i); }
  [[gnu::always_inline]] void Output(int i, Stereo y) const { io.Store(i, y * gain); }
};

// No band on: the gain alone.
template <class B> void GainOnly(const B& io) {
  for (int i = 0; i < io.nFrames; ++i)
    io.Output(i, io.Input(i));
}

// ---- The schedule's steps ----

constexpr int Mod(int value, int ring) {
  return (value % ring + ring) % ring;
}

// N bands, G to a vector, skew S: band k's first sample of a block comes at step S k, its lag.
template <int N, int G, int S> struct Layout {
  static constexpr int kN = N;
  static constexpr int kG = G;
  static constexpr int kS = S;
  static constexpr int kVectors = (N + G - 1) / G;
  static constexpr int kBands = kVectors * G; // the pass-through pads included
  static constexpr int Lag(int k) { return S * k; }
  static constexpr int kLastLag = Lag(N - 1);
  // Each ring holds a vector's outputs of the last S + 2 steps: its own y1 and y2 and the next
  // vector's x, x1, x2, S steps older.
  static constexpr int kRing = S + 2;
  // From this step on every band is past its first two samples of the block, so none reads an
  // input from before it: the steps need no mask. A multiple of kRing.
  static constexpr int kFirstFullStep = (kLastLag + 2 + kRing - 1) / kRing * kRing;
};

template <int G> struct WideBand { Wide<G> b0, b1, b2, a0, a1, a2; };

// Where each lane's band stands against the block: the step of its first sample, and its last
// two inputs before the block, which its first two steps read.
template <int G> struct WideEdges { Wide<G> first, x1, x2; };

// part(0) to part(G - 1) side by side, joined in registers: a vector written lane by lane in
// memory and then read whole waits until the stores are done.
template <int G, class Part> [[gnu::always_inline]] inline Wide<G> Concat(Part&& part) {
  if constexpr (G == 1) {
    return part(0);
  } else if constexpr (G == 2) {
    return __builtin_shufflevector(part(0), part(1), 0, 1, 2, 3);
  } else {
    static_assert(G == 4, "two, four or eight lanes");
    const Wide<2> low = __builtin_shufflevector(part(0), part(1), 0, 1, 2, 3);
    const Wide<2> high = __builtin_shufflevector(part(2), part(3), 0, 1, 2, 3);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

template <int G> [[gnu::always_inline]] inline Wide<G> Broadcast(double value) {
  return Concat<G>([&](int) { return Splat(value); });
}

template <int G> [[gnu::always_inline]] inline Stereo GroupOf(const Wide<G>& v, int g) {
  return Stereo{v[2 * g], v[2 * g + 1]};
}

// The first vector's input: the block's sample in group 0, the last vector's groups 0 to G - 2 in
// groups 1 to G - 1.
template <int G> [[gnu::always_inline]] inline Wide<G> Feed(Stereo input, Wide<G> last) {
  if constexpr (G == 1) {
    (void)last;
    return input;
  } else if constexpr (G == 2) {
    const Wide<2> wide = __builtin_shufflevector(input, input, 0, 1, -1, -1);
    return __builtin_shufflevector(wide, last, 0, 1, 4, 5);
  } else {
    static_assert(G == 4, "two, four or eight lanes");
#if defined(__AVX512F__)
    // One permute from two registers; the generic form goes through memory.
    const __m512i lanes = _mm512_setr_epi64(0, 1, 8, 9, 10, 11, 12, 13);
    return _mm512_permutex2var_pd(_mm512_castpd128_pd512(input), lanes, last);
#else
    const Wide<4> wide = __builtin_shufflevector(input, input, 0, 1, -1, -1, -1, -1, -1, -1);
    return __builtin_shufflevector(wide, last, 0, 1, 8, 9, 10, 11, 12, 13);
#endif
  }
}

// r[0] is the feed, r[p + 1] vector p's outputs; slot Mod(t) holds step t's. The feed at step t
// holds the input of sample t + S and the last vector's groups of step t.
template <class L> struct Rings {
  static constexpr int P = L::kVectors;
  static constexpr int R = L::kRing;
  Wide<L::kG> r[P + 1][R];
};

// Both channels of band k's coefficient; a pass-through pad's past the N bands.
template <int N>
[[gnu::always_inline]] inline Stereo CoefficientOf(BandFilter* const* on, int k,
                                                   double BandFilter::*field, double pad) {
  return k < N ? Splat(on[k]->*field) : Splat(pad);
}

// Band k's history value in channel 1 and 2; a pad's is zero.
template <int N>
[[gnu::always_inline]] inline Stereo HistoryOf(BandFilter* const* on, int k,
                                               double BandHistory::*field) {
  return k < N ? Stereo{on[k]->history[0].*field, on[k]->history[1].*field} : Splat(0.0);
}

// Vector p's coefficients, edges and ring, straight from the bands: this runs once a block, and a
// copy of the bands on the way would cost as much as a few steps. A band writes its ring only
// while its sample lies in the block, so before the block its ring holds its last two outputs in
// the slots its first step reads them from.
template <class L, int p>
[[gnu::always_inline]] inline void StartVector(BandFilter* const* on, WideBand<L::kG>& c,
                                               WideEdges<L::kG>& e, Rings<L>& rings) {
  constexpr int G = L::kG;
  constexpr int P = L::kVectors;
  constexpr int R = L::kRing;
  const auto coefficient = [&](double BandFilter::*field, double pad) {
    return Concat<G>([&](int g) { return CoefficientOf<L::kN>(on, p + g * P, field, pad); });
  };
  const auto history = [&](double BandHistory::*field) {
    return Concat<G>([&](int g) { return HistoryOf<L::kN>(on, p + g * P, field); });
  };
  c = WideBand<G>{coefficient(&BandFilter::b0, 1.0), coefficient(&BandFilter::b1, 0.0),
                  coefficient(&BandFilter::b2, 0.0), coefficient(&BandFilter::a0, 1.0),
                  coefficient(&BandFilter::a1, 0.0), coefficient(&BandFilter::a2, 0.0)};
  e = WideEdges<G>{Concat<G>([&](int g) { return Splat(double(L::Lag(p + g * P))); }),
                   history(&BandHistory::x1), history(&BandHistory::x2)};
  for (int j = 0; j < R; ++j)
    rings.r[p + 1][j] = Concat<G>([&](int g) {
      const int k = p + g * P;
      return Mod(L::Lag(k) - 1, R) == j   ? HistoryOf<L::kN>(on, k, &BandHistory::y1)
             : Mod(L::Lag(k) - 2, R) == j ? HistoryOf<L::kN>(on, k, &BandHistory::y2)
                                          : Splat(0.0);
    });
}

template <class L, int... p>
[[gnu::always_inline]] inline void StartVectors(BandFilter* const* on, WideBand<L::kG>* c,
                                                WideEdges<L::kG>* e, Rings<L>& rings,
                                                std::integer_sequence<int, p...>) {
  (StartVector<L, p>(on, c[p], e[p], rings), ...);
  for (Wide<L::kG>& slot : rings.r[0])
    slot = Broadcast<L::kG>(0.0);
}

// After the block band k's last step was its lag plus n - 1, where Last = (n - 1) mod R. Its
// last two inputs were band k - 1's last two outputs (the block's last samples for band 0), x1
// and x2 here.
template <class L, int Last, int k>
[[gnu::always_inline]] inline void EndHistory(const Rings<L>& rings, Stereo& x1, Stereo& x2,
                                              Stereo& spoilt, BandFilter& band) {
  constexpr int P = L::kVectors;
  constexpr int R = L::kRing;
  const Stereo y1 = GroupOf<L::kG>(rings.r[k % P + 1][Mod(L::Lag(k) + Last, R)], k / P);
  const Stereo y2 = GroupOf<L::kG>(rings.r[k % P + 1][Mod(L::Lag(k) + Last - 1, R)], k / P);
  for (int c = 0; c < 2; ++c)
    band.history[c] = BandHistory{y1[c], y2[c], x1[c], x2[c]};
  spoilt += Spoilt(y1) + Spoilt(y2);
  x1 = y1;
  x2 = y2;
}

template <class L, int Last, int... k>
[[gnu::always_inline]] inline void EndHistories(const Rings<L>& rings, Stereo x1, Stereo x2,
                                                BandFilter* const* on,
                                                std::integer_sequence<int, k...>) {
  Stereo spoilt = Spoilt(x1) + Spoilt(x2);
  (EndHistory<L, Last, k>(rings, x1, x2, spoilt, *on[k]), ...);
  ResetIfSpoilt(spoilt, on, L::kN);
}

// The slots differ with n mod R; one copy for each keeps them all in registers.
template <class L, int... Last>
inline void EndHistoriesAt(const Rings<L>& rings, int n, Stereo lastInput, Stereo inputBeforeLast,
                           BandFilter* const* on, std::integer_sequence<int, Last...>) {
  const int last = Mod(n - 1, L::kRing);
  ((last == Last ? EndHistories<L, Last>(rings, lastInput, inputBeforeLast, on,
                                         std::make_integer_sequence<int, L::kN>())
                 : void()),
   ...);
}

// One vector's step t, t mod R == Phase: its inputs from the ring before it, S to S + 2
// steps old; its feedback from its own, one and two steps old. The slot it writes held step
// t - R, which the next vector may read as x2 in this same step: vectors run from last to first.
template <int S, int Phase, int G>
[[gnu::always_inline]] inline void VectorStep(const WideBand<G>& c, const Wide<G>* before,
                                              Wide<G>* own) {
  constexpr int R = S + 2;
  own[Mod(Phase, R)] =
      Step(c, before[Mod(Phase - S, R)], before[Mod(Phase - S - 1, R)],
           before[Mod(Phase - S - 2, R)], own[Mod(Phase - 1, R)], own[Mod(Phase - 2, R)]);
}

// The same where a lane's sample, t minus its lag, may lie outside the block [0, n): that lane
// keeps its slot, and in its first two steps it reads x1 and x2 from before the block.
template <int S, int Phase, int G>
[[gnu::always_inline]] inline void EdgeVectorStep(const WideBand<G>& c, const WideEdges<G>& e,
                                                  Wide<G> t, Wide<G> n, const Wide<G>* before,
                                                  Wide<G>* own) {
  constexpr int R = S + 2;
  const Wide<G> zero = {};
  const Wide<G> sample = t - e.first;
  const Wide<G> x1 = sample == zero ? e.x1 : before[Mod(Phase - S - 1, R)];
  const Wide<G> x2 = sample == zero         ? e.x2
                     : sample == zero + 1.0 ? e.x1
                                            : before[Mod(Phase - S - 2, R)];
  const Wide<G> y =
      Step(c, before[Mod(Phase - S, R)], x1, x2, own[Mod(Phase - 1, R)], own[Mod(Phase - 2, R)]);
  own[Mod(Phase, R)] = (sample >= zero) & (sample < n) ? y : own[Mod(Phase, R)];
}

// The same with one band to a vector: its sample, an integer, is in the block or not, and a band
// outside it is skipped. Masks would make the narrowest vectors work every band at every edge step.
template <int S, int Phase, int G>
[[gnu::always_inline]] inline void EdgeBandStep(const WideBand<G>& c, const WideEdges<G>& e,
                                                int sample, int n, const Wide<G>* before,
                                                Wide<G>* own) {
  constexpr int R = S + 2;
  if (sample < 0 || sample >= n)
    return;
  const Wide<G> x1 = sample == 0 ? e.x1 : before[Mod(Phase - S - 1, R)];
  const Wide<G> x2 = sample == 0 ? e.x2 : sample == 1 ? e.x1 : before[Mod(Phase - S - 2, R)];
  own[Mod(Phase, R)] =
      Step(c, before[Mod(Phase - S, R)], x1, x2, own[Mod(Phase - 1, R)], own[Mod(Phase - 2, R)]);
}

// Vector p at edge step t. Where vectors are narrow, one whose bands all lie outside the block is
// skipped (its lanes would keep their values anyway): their steps are short enough for the
// divider's wasted work to show. Four bands to a vector keep the wavefront's own pace, which a
// branch would only break.
template <class L, int Phase, int p>
[[gnu::always_inline]] inline void EdgeVector(const WideBand<L::kG>* c, const WideEdges<L::kG>* e,
                                              Rings<L>& rings, int t, int n, Wide<L::kG> wideT,
                                              Wide<L::kG> wideN) {
  if constexpr (L::kG == 1) {
    EdgeBandStep<L::kS, Phase>(c[p], e[p], t - L::Lag(p), n, rings.r[p], rings.r[p + 1]);
  } else {
    if (L::kG == 2 && (t < L::Lag(p) || t >= L::Lag(p + (L::kG - 1) * L::kVectors) + n))
      return;
    EdgeVectorStep<L::kS, Phase>(c[p], e[p], wideT, wideN, rings.r[p], rings.r[p + 1]);
  }
}

template <class L, int Phase, class B, int... J>
[[gnu::always_inline]] inline void FullStep(const WideBand<L::kG>* c, Rings<L>& rings, const B& io,
                                            int t, std::integer_sequence<int, J...>) {
  constexpr int P = L::kVectors;
  constexpr int R = L::kRing;
  constexpr int N = L::kN;
  rings.r[0][Mod(Phase - L::kS, R)] = Feed<L::kG>(io.Input(t), rings.r[P][Mod(Phase - L::kS, R)]);
  (VectorStep<L::kS, Phase>(c[P - 1 - J], rings.r[P - 1 - J], rings.r[P - J]), ...);
  io.Output(t - L::kLastLag, GroupOf<L::kG>(rings.r[(N - 1) % P + 1][Mod(Phase, R)], (N - 1) / P));
}

// A step at the block's start or end, where some bands' samples lie outside it.
template <class L, int Phase, class B, int... J>
[[gnu::always_inline]] inline void EdgeStep(const WideBand<L::kG>* c, const WideEdges<L::kG>* e,
                                            Rings<L>& rings, const B& io, int t, Wide<L::kG> wideT,
                                            Wide<L::kG> wideN, std::integer_sequence<int, J...>) {
  constexpr int P = L::kVectors;
  constexpr int R = L::kRing;
  constexpr int N = L::kN;
  const Stereo input = t < io.nFrames ? io.Input(t) : Splat(0.0);
  rings.r[0][Mod(Phase - L::kS, R)] = Feed<L::kG>(input, rings.r[P][Mod(Phase - L::kS, R)]);
  (EdgeVector<L, Phase, P - 1 - J>(c, e, rings, t, io.nFrames, wideT, wideN), ...);
  const int i = t - L::kLastLag;
  if (i >= 0 && i < io.nFrames)
    io.Output(i, GroupOf<L::kG>(rings.r[(N - 1) % P + 1][Mod(Phase, R)], (N - 1) / P));
}

template <class L, class B, int... Phase>
[[gnu::always_inline]] inline void FullSteps(const WideBand<L::kG>* c, Rings<L>& rings, const B& io,
                                             int t, std::integer_sequence<int, Phase...>) {
  (FullStep<L, Phase>(c, rings, io, t + Phase, std::make_integer_sequence<int, L::kVectors>()),
   ...);
}

// Steps t to t + R - 1, short of the step end: a step with every band outside the block would
// still wait for the one before it.
template <class L, class B, int... Phase>
[[gnu::always_inline]] inline void
EdgeSteps(const WideBand<L::kG>* c, const WideEdges<L::kG>* e, Rings<L>& rings, const B& io, int t,
          int end, Wide<L::kG> wideN, std::integer_sequence<int, Phase...>) {
  const Wide<L::kG> wideT = Broadcast<L::kG>(double(t));
  (void)((t + Phase < end &&
          (EdgeStep<L, Phase>(c, e, rings, io, t + Phase, wideT + double(Phase), wideN,
                              std::make_integer_sequence<int, L::kVectors>()),
           true)) &&
         ...);
}

// Below this many frames the vector steps' fill and drain cost more than going one band at a
// time (measured with twelve bands): where vectors are narrow the edge steps pay for more bands
// than run. The vector steps take the block's last two inputs as they were, so they need two
// frames at least.
template <int G> constexpr int kShortBlock = G == 1 ? 40 : G == 2 ? 16 : 12;
static_assert(kShortBlock<1> >= 2 && kShortBlock<2> >= 2 && kShortBlock<4> >= 2,
              "the vector steps read the block's last two inputs");

// A block shorter than kShortBlock<G>, one band at a time in the order of the wavefront: at step t
// band k works on sample t - k and takes band k - 1's output of the step before, still its y1, as
// the bands run from last to first.
template <class B> inline void ShortBlock(StereoBand* s, int nOn, const B& io) {
  for (int t = 0; t < io.nFrames + nOn - 1; ++t) {
    const int last = t < nOn - 1 ? t : nOn - 1;
    const int first = t < io.nFrames ? 0 : t - io.nFrames + 1;
    for (int k = last; k >= first; --k) {
      const Stereo y = StepBand(s[k], k == 0 ? io.Input(t) : s[k - 1].y1);
      if (k == nOn - 1)
        io.Output(t - k, y);
    }
  }
}

// The whole block in runs of R steps: edge steps while some band is outside the block, full steps
// between. A block too short for one run of full steps is all edge.
template <class L, class B> void RunBands(BandFilter* const* on, const B& io) {
  constexpr int G = L::kG;
  constexpr int P = L::kVectors;
  constexpr int R = L::kRing;
  constexpr auto phases = std::make_integer_sequence<int, R>();
  const int n = io.nFrames;
  if (n < kShortBlock<G>) {
    StereoBand s[L::kN];
    LoadBands(on, L::kN, s);
    ShortBlock(s, L::kN, io);
    StoreHistories(s, L::kN, on);
    Stereo spoilt = Splat(0.0);
    for (const StereoBand& b : s)
      spoilt += Spoilt(b.y1) + Spoilt(b.y2) + Spoilt(b.x1) + Spoilt(b.x2);
    ResetIfSpoilt(spoilt, on, L::kN);
    return;
  }
  // Read before any output is written: the output may be the input's memory.
  const Stereo lastInput = io.Input(n - 1);
  const Stereo inputBeforeLast = io.Input(n - 2);
  WideBand<G> c[P];
  WideEdges<G> e[P];
  Rings<L> rings;
  StartVectors(on, c, e, rings, std::make_integer_sequence<int, P>());
  const Wide<G> wideN = Broadcast<G>(double(n));
  const int end = n + L::kLastLag;
  int t = 0;
  if (n >= L::kFirstFullStep + R) {
    for (; t < L::kFirstFullStep; t += R)
      EdgeSteps(c, e, rings, io, t, end, wideN, phases);
    for (; t + R <= n; t += R)
      FullSteps(c, rings, io, t, phases);
  }
  for (; t < end; t += R)
    EdgeSteps(c, e, rings, io, t, end, wideN, phases);
  EndHistoriesAt(rings, n, lastInput, inputBeforeLast, on, phases);
}

template <int G, int S, class B, int... I>
inline void RunFor(BandFilter* const* on, int nOn, const B& io, std::integer_sequence<int, I...>) {
  using Run = void (*)(BandFilter* const*, const B&);
  static constexpr Run kRun[] = {RunBands<Layout<I + 1, G, S>, B>...};
  if (nOn == 0)
    GainOnly(io);
  else
    kRun[nOn - 1](on, io);
}

// The AVX-512 kernel's skew: a 512-bit division takes as long as the next step's x-path, so its
// input is best a whole step older.
constexpr int kAvx512Skew = 2;

// A kernel's entry: G bands per vector, skew S.
template <int G, int S>
inline void RunKernel(BandFilter* const* on, int nOn, double gain, const BandIo& io) {
  const auto bands = std::make_integer_sequence<int, kNumBands>();
  if (io.in64) {
    const Block<Io64> block{Io64{io.in64[0], io.in64[1], io.out64[0], io.out64[1]}, io.nFrames,
                            Splat(gain)};
    RunFor<G, S>(on, nOn, block, bands);
  } else {
    const Block<Io32> block{
        Io32{io.in32[0], io.in32[1], io.out32[0], io.out32[1], io.subnormalInputsAreZero},
        io.nFrames, Splat(gain)};
    RunFor<G, S>(on, nOn, block, bands);
  }
}

} // namespace
