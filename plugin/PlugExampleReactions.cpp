/*
 * Turns parameter changes into the state that the audio and the graph use. OnParamChange sorts an
 * index by range, then by single parameter; a band value goes on to a redesign of its band, which
 * is then published to the graph. A change that concerns the response file just flags a reload,
 * and OnHostCallback does the reading later, taking the lock to copy its inputs and again to store
 * the result.
 */
#include "plugin/PlugExample.h"

#include "framework/DebugLog.h"
#include "framework/IParam.h"
#include "plugin/ResponsePath.h"
#include "plugin/dsp/BandTypes.h"
#include "plugin/response/FreqResponseReader.h"

#include <cstdio>
#include <mutex>

// The cast is unchecked: paramIdx must belong to a parameter created as an IBoolParam.
bool PlugExample::BoolValue(int paramIdx) const {
  return static_cast<const IBoolParam*>(GetParam(paramIdx))->Bool();
}

double PlugExample::DoubleValue(int paramIdx) const {
  return static_cast<const IDoubleParam*>(GetParam(paramIdx))->Value();
}

void PlugExample::OnParamChange(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  if (paramIdx < kParamGraphViews) {
    mBandOn[paramIdx].Set(BoolValue(paramIdx));
    return;
  }
  // The earlier return leaves indexes from kParamGraphViews up, so the subtraction below cannot go
  // negative.
  if (paramIdx < kParamTypeBand1) {
    mGraphViews[paramIdx - kParamGraphViews].Set(BoolValue(paramIdx));
    return;
  }
  if (paramIdx >= kParamBandValues && paramIdx < kParamFreqResponse) {
    OnBandValueChange(paramIdx);
    return;
  }
  switch (paramIdx) {
  case kParamTypeBand1:
    mBands[0].type = Band1Type(BoolValue(paramIdx));
    RedesignBand(0);
    break;
  case kParamTypeBand12:
    mBands[kNumBands - 1].type = Band12Type(BoolValue(paramIdx));
    RedesignBand(kNumBands - 1);
    break;
  case kParamFreqResponse:
    RequestResponseReload();
    DebugLog("kParamFreqResponse");
    break;
  case kParamSeparator:
    mSeparator = BoolValue(paramIdx);
    RequestResponseReload();
    break;
  case kParamTargetLevel:
    mTargetLevel.Set(DoubleValue(paramIdx));
    break;
  case kParamUnloadResponse:
    mUnloadValue = DoubleValue(paramIdx);
    // 0 is the button's release: only the press forgets the file.
    if (mi_pathStr && mUnloadValue != 0.0) {
      mi_pathStr->Clear();
      RequestResponseReload();
      DebugLog("en kfileX: [%f]", mUnloadValue);
    }
    break;
  case kParamOutGain:
    mOutGainDb = DoubleValue(paramIdx);
    break;
  case kParamBypass:
    mBypass.Set(BoolValue(paramIdx));
    DebugLog("bypassEQ: [%s]", mBypass.Get() ? "true" : "false");
    break;
  default: // kParamSplashScreen: only the editor's splash image reacts.
    break;
  }
}

void PlugExample::OnBandValueChange(int paramIdx) {
  // Values lie band by band: with three per band, slot 7 gives band index 2 and remainder 1, its
  // gain.
  const int slot = paramIdx - kParamBandValues;
  const double value = DoubleValue(paramIdx);
  mBandValues[slot] = value;
  const int k = slot / kValuesPerBand;
  EQ_filter& band = mBands[k];
  switch (slot % kValuesPerBand) {
  case 0:
    band.frequency = value;
    break;
  case 1:
    band.gain = value;
    break;
  default:
    band.Q = value;
    break;
  }
  RedesignBand(k);
}

void PlugExample::RedesignBand(int k) {
  UpdateCoefficients(mBands[k]);
  mGraphBands[k].Publish(mBands[k]);
}

// Any thread, lock held. The file is read on the main thread: the audio thread may be the caller.
void PlugExample::RequestResponseReload() {
  // Requests made before the callback takes the flag share one read.
  if (mResponseReloadPending)
    return;
  mResponseReloadPending = true;
  RequestHostCallback();
}

void PlugExample::OnHostCallback() {
  char path[kMaxResponsePathBytes + 1];
  double values[kGraphPoints];
  for (;;) {
    bool tabSeparator;
    {
      std::lock_guard<std::recursive_mutex> lock(GetMutex());
      if (!mResponseReloadPending)
        return;
      // Cleared before the read, so that a request arriving during it sets the flag again and is
      // noticed below.
      mResponseReloadPending = false;
      const char* text = mi_pathStr ? mi_pathStr->Get() : "";
      // The copy lets the read run without the lock; a longer path is cut to the buffer.
      snprintf(path, sizeof path, "%s", text);
      tabSeparator = mSeparator != 0;
    }
    ReadFreqResponse(path, tabSeparator, values, kGraphPoints);
    // Released at the end of each pass, so a repeated read does not hold it either.
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // A reaction asked again while the file was read: that read's values would be stale.
    if (!mResponseReloadPending) {
      for (int i = 0; i < kGraphPoints; ++i)
        mResponse[i].Set(values[i]);
      return;
    }
  }
}
