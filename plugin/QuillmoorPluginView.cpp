// What the editor shows, brought up to date on the main thread: from the parameters flagged as
// changed (by the host's automation on the audio thread as by the editor itself) and from the
// model. No control is touched anywhere else, so a new control needs no real-time knowledge.
#include "plugin/QuillmoorPlugin.h"

#include "framework/IParam.h"
#include "graphics/IControls.h"
#include "graphics/IGraphics.h"
#include "plugin/editor/ResponseGraph.h"

#include <cstdio>
#include <mutex>

void QuillmoorPlugin::RefreshEditor() {
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  if (!GetGraphics())
    return;
  ShowChangedParams();
  if (mFileStatusLabel)
    mFileStatusLabel->SetTextFromPlug(mModel.status.c_str());
  if (mSampleRateLabel)
    mSampleRateLabel->SetTextFromPlug(mSampleRateText);
  if (mRedrawGraph && mGraph)
    mGraph->SetDirty(false);
  mRedrawGraph = false;
}

void QuillmoorPlugin::OnParamShown(int paramIdx) {
  if (ShownByGraph(paramIdx))
    mRedrawGraph = true;
}

bool QuillmoorPlugin::ShownByGraph(int paramIdx) {
  if (paramIdx < kParamGraphViews) {
    mShownBandOn[paramIdx].Set(BoolValue(paramIdx));
    // A switched-off band's values read as inactive.
    for (ITextControl* label : mBandLabels[paramIdx])
      if (label)
        label->GrayOut(!BoolValue(paramIdx));
    return true;
  }
  if (paramIdx < kParamTypeBand1) {
    mGraphViews[paramIdx - kParamGraphViews].Set(BoolValue(paramIdx));
    return true;
  }
  if (paramIdx >= kParamBandValues && paramIdx < kParamFreqResponse) {
    const int slot = paramIdx - kParamBandValues;
    RedesignShownBand(slot / kValuesPerBand);
    ShowBandValue(slot, DoubleValue(paramIdx));
    return true;
  }
  switch (paramIdx) {
  case kParamTypeBand1:
    RedesignShownBand(0);
    return true;
  case kParamTypeBand12:
    RedesignShownBand(kNumBands - 1);
    return true;
  case kParamTargetLevel:
    mTargetLevel.Set(DoubleValue(paramIdx));
    return true;
  case kParamOutGain:
    if (mOutLabel) {
      // The parameter's own text, so that the sign is the one the host shows.
      char text[16];
      mOutLabel->SetTextFromPlug(GetParam(paramIdx)->GetDisplayText(text, sizeof text));
    }
    return false;
  case kParamBypass:
    mShownBypass.Set(BoolValue(paramIdx));
    return true;
  case kParamSplashScreen:
    if (mSplashImage)
      mSplashImage->Hide(!BoolValue(paramIdx));
    return false;
  default: // the file triggers and the separator: their work shows through the model
    return false;
  }
}

void QuillmoorPlugin::ShowBandValue(int slot, double value) {
  ITextControl* label = mBandLabels[slot / kValuesPerBand][slot % kValuesPerBand];
  if (!label)
    return;
  char text[32];
  switch (slot % kValuesPerBand) {
  case 0:
    // A value that rounds to 1000 (999.9999 after the host's normalised round trip) reads in kHz.
    if (value < 999.5)
      std::snprintf(text, sizeof text, "%.0lf", value);
    else
      std::snprintf(text, sizeof text, "%.2lf k", value * 0.001);
    break;
  case 1: {
    char number[16];
    GetParam(kParamBandValues + slot)->GetDisplayText(number, sizeof number);
    std::snprintf(text, sizeof text, "%s dB", number);
    break;
  }
  default:
    std::snprintf(text, sizeof text, "%.2lf", value);
    break;
  }
  label->SetTextFromPlug(text);
}
