#include "plugin/QuillmoorPlugin.h"

#include "dsp/CascadeTail.h"
#include "framework/DebugLog.h"
#include "framework/Denormals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kActivated = kPlugSampleRateSet | kPlugBlockSizeSet;

} // namespace

void QuillmoorPlugin::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  // Until activate, the bands are not designed for the host's rate: pass the audio through.
  if ((GetFlags() & kActivated) != kActivated) {
    IClapPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
    return;
  }
  DesignPendingBands();
  ScopedDenormalFlush flush;
  ProcessCascade(mBands, mBandOn, mBypass, mOutGainDb, inputs, outputs, nFrames);
}

// The cascade converts each sample itself, the way the base's passes before and after
// ProcessDoubleReplacing would: a subnormal input reads as zero only where the host's own
// settings say so.
void QuillmoorPlugin::ProcessFloatReplacing(float** inputs, float** outputs, int nFrames) {
  if ((GetFlags() & kActivated) != kActivated) {
    IClapPlugin::ProcessFloatReplacing(inputs, outputs, nFrames);
    return;
  }
  DesignPendingBands();
  ScopedDenormalFlush flush;
  ProcessCascade(mBands, mBandOn, mBypass, mOutGainDb, inputs, outputs, nFrames,
                 flush.CallerReadsSubnormalsAsZero());
}

bool QuillmoorPlugin::IsTailSilent() {
  if ((GetFlags() & kActivated) != kActivated)
    return false;
  return CascadeIsSilent(mBands, mBandOn, mBypass);
}

bool QuillmoorPlugin::OnBlockEnd(bool silentInput) {
  if ((GetFlags() & kActivated) != kActivated)
    return false;
  // A block that ran no audio (silence into a silent tail) designed nothing yet.
  DesignPendingBands();
  // Measured once the bands hold still for a block, or when the input went silent, which is when
  // a host needs it: under automation they move every block.
  if (mTailChanged && (silentInput || !mTailMovedThisBlock)) {
    mTailChanged = false;
    SetTailFrames(CascadeTailFrames(mBands, mBandOn, mBypass), true);
  }
  mTailMovedThisBlock = false;
  if (!silentInput)
    return false;
  // What is left may be raised by the output gain: it must stay below the floor at the output.
  const double outFactor = std::pow(10.0, 0.05 * mOutGainDb);
  return SettleCascade(mBands, mBandOn, mBypass, kTailFloor / std::max(1.0, outFactor));
}

void QuillmoorPlugin::SetSampleRate(double sampleRate) {
  IClapPlugin::SetSampleRate(sampleRate);
  DebugLog("sample rate %f", sampleRate);
  for (int k = 0; k < kNumBands; ++k) {
    mBands[k].sampleRate = sampleRate;
    RedesignBand(k);
  }
  mBandsToDesign = 0;
  mTailChanged = false;
  SetTailFrames(CascadeTailFrames(mBands, mBandOn, mBypass), false);
  // The editor's copies of the bands follow on its next refresh.
  std::snprintf(mSampleRateText, sizeof mSampleRateText, "Fs: %.1f kHz", sampleRate * 0.001);
  for (int k = 0; k < kNumBands; ++k)
    MarkParamChanged(kParamBandValues + k * kValuesPerBand);
}

void QuillmoorPlugin::Reset() {
  for (BandFilter& band : mBands)
    ClearHistories(band);
}
