#pragma once
// What the response graph reads of the plug-in: the plug-in's view of its settings, which its
// refresh writes on the editor's thread (from the parameters, never from the audio thread's
// records); the graph reads them there as it draws. Relaxed atomics cost a plain load here and
// keep a reader on another thread (an off-screen picture, a test) from seeing a torn number.

#include "dsp/BandCascade.h"
#include "dsp/BandFilter.h"
#include "framework/RelaxedAtomic.h"
#include "response/FrequencyGrid.h"

#include <cstdint>

// The graph-view switches, in the order of their parameters "EQ_grafico" .. "TARGET_grafico".
enum GraphView { kGraphViewEQ = 0, kGraphViewFR, kGraphViewFRyEQ, kGraphViewTarget };
constexpr int kNumGraphViews = 4;

using GraphByte = RelaxedAtomic<uint8_t>;
using GraphValue = RelaxedAtomic<double>;

// The fields of one band that the graph draws from: its rate, settings and coefficients.
class GraphBand {
public:
  GraphBand() { Publish(BandFilter()); }

  // Editor thread, after every UpdateCoefficients of the band.
  void Publish(const BandFilter& band);
  // Any thread: the published fields in a record of their own; histories are zero.
  BandFilter Load() const;

private:
  GraphValue mSampleRate, mFrequency, mGain, mB0, mB1, mB2, mA0, mA1, mA2;
};
