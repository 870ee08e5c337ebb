#pragma once
// A band designed as the plug-in designs it, for tests that hold curves and responses against it.

#include "dsp/BandFilter.h"

inline BandFilter DesignedBand(int type, double frequency, double gain, double Q,
                               double sampleRate = 48000.0) {
  BandFilter band;
  band.type = type;
  band.frequency = frequency;
  band.gain = gain;
  band.Q = Q;
  band.sampleRate = sampleRate;
  UpdateCoefficients(band);
  return band;
}
