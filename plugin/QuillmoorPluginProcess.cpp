#include "plugin/QuillmoorPlugin.h"

#include "dsp/CascadeTail.h"
#include "framework/DebugLog.h"
#include "framework/Denormals.h"
#include "graphics/IControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kActivated = kPlugSampleRateSet | kPlugBlockSizeSet;

} // namespace

void QuillmoorPlugin::RunningBands(uint8_t* bandOn) const {
  for (int k = 0; k < kNumBands; ++k)
    bandOn[k] = mBandOn[k].Get();
}

void QuillmoorPlugin::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  // Until activate, the bands are not designed for the host's rate: pass the audio through.
  if ((GetFlags() & kActivated) != kActivated) {
    IClapPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
    return;
  }
  ScopedDenormalFlush flush;
  uint8_t bandOn[kNumBands];
  RunningBands(bandOn);
  ProcessCascade(mBands, bandOn, mBypass.Get() != 0, mOutGainDb, inputs, outputs, nFrames);
}

bool QuillmoorPlugin::IsTailSilent() {
  if ((GetFlags() & kActivated) != kActivated)
    return false;
  uint8_t bandOn[kNumBands];
  RunningBands(bandOn);
  return CascadeIsSilent(mBands, bandOn, mBypass.Get() != 0);
}

bool QuillmoorPlugin::OnBlockEnd(bool silentInput) {
  if ((GetFlags() & kActivated) != kActivated)
    return false;
  uint8_t bandOn[kNumBands];
  RunningBands(bandOn);
  const bool bypass = mBypass.Get() != 0;
  if (mTailChanged) {
    mTailChanged = false;
    SetTailFrames(CascadeTailFrames(mBands, bandOn, bypass), true);
  }
  if (!silentInput)
    return false;
  // What is left may be raised by the output gain: it must stay below the floor at the output.
  const double outFactor = std::pow(10.0, 0.05 * mOutGainDb);
  return SettleCascade(mBands, bandOn, bypass, kTailFloor / std::max(1.0, outFactor));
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
  uint8_t bandOn[kNumBands];
  RunningBands(bandOn);
  mTailChanged = false;
  SetTailFrames(CascadeTailFrames(mBands, bandOn, mBypass.Get() != 0), false);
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
