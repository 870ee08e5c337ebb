#include "plugin/QuillmoorPlugin.h"

#include "framework/DebugLog.h"
#include "framework/Denormals.h"
#include "graphics/IControls.h"

#include <cstdio>

void QuillmoorPlugin::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  constexpr uint32_t kActivated = kPlugSampleRateSet | kPlugBlockSizeSet;
  // Until activate, the bands are not designed for the host's rate: pass the audio through.
  if ((GetFlags() & kActivated) != kActivated) {
    IClapPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
    return;
  }
  ScopedDenormalFlush flush;
  uint8_t bandOn[kNumBands];
  for (int k = 0; k < kNumBands; ++k)
    bandOn[k] = mBandOn[k].Get();
  ProcessCascade(mBands, bandOn, mBypass.Get() != 0, mOutGainDb, inputs, outputs, nFrames);
}

void QuillmoorPlugin::SetSampleRate(double sampleRate) {
  IClapPlugin::SetSampleRate(sampleRate);
  DebugLog("obteniendo sample rate: %f", sampleRate);
  for (int k = 0; k < kNumBands; ++k) {
    mBands[k].sampleRate = sampleRate;
    RedesignBand(k);
  }
  for (int n = 0; n < kNumBands; ++n)
    DebugLog("Fs filtro %d: %f", n + 1, mBands[n].sampleRate);
  if (mSampleRateLabel) {
    char text[48];
    std::snprintf(text, sizeof text, "Fs: %.1f kHz", sampleRate * 0.001);
    mSampleRateLabel->SetTextFromPlug(text);
  }
  // The curves change with the rate's coefficients.
  RedrawGraph();
}

void QuillmoorPlugin::Reset() {
  for (BandFilter& band : mBands)
    ClearHistories(band);
}
