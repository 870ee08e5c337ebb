#pragma once
// A band designed as the plug-in designs it, for tests that hold curves and responses against it.

#include "plugin/dsp/EQ_filter.h"

inline EQ_filter DesignedBand(int type, double frequency, double gain, double Q,
                              double sampleRate = 48000.0) {
  EQ_filter band;
  band.type = type;
  band.frequency = frequency;
  band.gain = gain;
  band.Q = Q;
  band.sampleRate = sampleRate;
  UpdateCoefficients(band);
  return band;
}
