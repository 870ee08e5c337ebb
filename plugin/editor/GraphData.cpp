/*
 * Copies a band's drawable fields into separate atomics and back; they are stored one by one, so
 * they match as a set only when Publish and Load do not overlap.
 */
#include "plugin/editor/GraphData.h"

void GraphBand::Publish(const BandFilter& band) {
  mSampleRate.Set(band.sampleRate);
  mFrequency.Set(band.frequency);
  mGain.Set(band.gain);
  mB0.Set(band.b0);
  mB1.Set(band.b1);
  mB2.Set(band.b2);
  mA0.Set(band.a0);
  mA1.Set(band.a1);
  mA2.Set(band.a2);
}

BandFilter GraphBand::Load() const {
  BandFilter band;
  band.sampleRate = mSampleRate.Get();
  band.frequency = mFrequency.Get();
  band.gain = mGain.Get();
  band.b0 = mB0.Get();
  band.b1 = mB1.Get();
  band.b2 = mB2.Get();
  band.a0 = mA0.Get();
  band.a1 = mA1.Get();
  band.a2 = mA2.Get();
  return band;
}
