/*
 * Filters audio through the band cascade once activation flags are set, redesigns every band for a
 * new sample rate, and clears the filter histories on reset.
 */
#include "plugin/PlugExample.h"

#include "framework/DebugLog.h"
#include "framework/Denormals.h"

void PlugExample::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  // Both bits are needed: with just one set, the audio still passes through.
  constexpr uint32_t kActivated = kPlugSampleRateSet | kPlugBlockSizeSet;
  // Until activate, the bands are not designed for the host's rate: pass the audio through.
  if ((GetFlags() & kActivated) != kActivated) {
    IClapPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
    return;
  }
  // Lives until the return, so it covers the whole cascade.
  ScopedDenormalFlush flush;
  ProcessCascade(mBands, mBandOn, mBypass != 0, mOutGainDb, inputs, outputs, nFrames);
}

void PlugExample::SetSampleRate(double sampleRate) {
  IClapPlugin::SetSampleRate(sampleRate);
  DebugLog("obteniendo sample rate: %f", sampleRate);
  for (EQ_filter& band : mBands) {
    band.sampleRate = sampleRate;
    UpdateCoefficients(band);
  }
  for (int n = 0; n < kNumBands; ++n)
    DebugLog("Fs filtro %d: %f", n + 1, mBands[n].sampleRate);
}

void PlugExample::Reset() {
  for (EQ_filter& band : mBands)
    ClearHistories(band);
}
