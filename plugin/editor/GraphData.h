#pragma once
// What the response graph reads of the plug-in. The plug-in writes these under its lock, on the
// audio thread too (host automation); the graph reads them on the editor thread without the lock.
// Every value is a relaxed atomic: a drawing that overlaps a change may mix old and new values,
// never see a torn number, and the redraw the change requests shows the new ones. The audio loop
// keeps its own plain band records and never waits for the editor.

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

  // Plug-in lock held (any thread), after every UpdateCoefficients of the band.
  void Publish(const BandFilter& band);
  // Any thread: the published fields in a record of their own; histories are zero.
  BandFilter Load() const;

private:
  GraphValue mSampleRate, mFrequency, mGain, mB0, mB1, mB2, mA0, mA1, mA2;
};
