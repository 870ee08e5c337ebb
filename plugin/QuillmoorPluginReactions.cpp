#include "plugin/QuillmoorPlugin.h"

#include "dsp/BandTypes.h"
#include "framework/DebugLog.h"
#include "framework/IParam.h"
#include "graphics/IControls.h"
#include "plugin/editor/FileSelector.h"
#include "plugin/editor/ResponseGraph.h"
#include "plugin/editor/ResponsePath.h"
#include "response/FreqResponseReader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kFileNotFound = "FILE NOT FOUND: ";

} // namespace

bool QuillmoorPlugin::BoolValue(int paramIdx) const {
  return static_cast<const IBoolParam*>(GetParam(paramIdx))->Bool();
}

double QuillmoorPlugin::DoubleValue(int paramIdx) const {
  return static_cast<const IDoubleParam*>(GetParam(paramIdx))->Value();
}

void QuillmoorPlugin::OnParamChange(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  if (paramIdx < kParamGraphViews) {
    mBandOn[paramIdx].Set(BoolValue(paramIdx));
    mTailChanged = true;
    // A switched-off band's values read as inactive.
    for (ITextControl* label : mBandLabels[paramIdx])
      if (label)
        label->GrayOut(!BoolValue(paramIdx));
    RedrawGraph();
    return;
  }
  if (paramIdx < kParamTypeBand1) {
    mGraphViews[paramIdx - kParamGraphViews].Set(BoolValue(paramIdx));
    RedrawGraph();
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
    RedrawGraph();
    break;
  case kParamTypeBand12:
    mBands[kNumBands - 1].type = Band12Type(BoolValue(paramIdx));
    RedesignBand(kNumBands - 1);
    RedrawGraph();
    break;
  case kParamFreqResponse:
    // The status label follows the file read, on the main thread: the caller may be the audio
    // thread, which touches no file.
    mResponseStatusPending = true;
    RequestResponseReload();
    DebugLog("kParamFreqResponse");
    break;
  case kParamSeparator:
    mSeparator = BoolValue(paramIdx);
    RequestResponseReload();
    break;
  case kParamTargetLevel:
    mTargetLevel.Set(DoubleValue(paramIdx));
    RedrawGraph();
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
    if (mOutLabel) {
      // The parameter's own text, so that the sign is the one the host shows.
      char text[16];
      mOutLabel->SetTextFromPlug(GetParam(paramIdx)->GetDisplayText(text, sizeof text));
    }
    break;
  case kParamBypass:
    mBypass.Set(BoolValue(paramIdx));
    mTailChanged = true;
    RedrawGraph();
    DebugLog("bypassEQ: [%s]", mBypass.Get() ? "true" : "false");
    break;
  default: // kParamSplashScreen
    if (mSplashImage)
      mSplashImage->Hide(!BoolValue(paramIdx));
    break;
  }
}

void QuillmoorPlugin::OnBandValueChange(int paramIdx) {
  const int slot = paramIdx - kParamBandValues;
  const double value = DoubleValue(paramIdx);
  mBandValues[slot] = value;
  const int k = slot / kValuesPerBand;
  BandFilter& band = mBands[k];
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
  RedrawGraph();
  ShowBandValue(slot, value);
}

void QuillmoorPlugin::RedesignBand(int k) {
  UpdateCoefficients(mBands[k]);
  mTailChanged = true;
  mGraphBands[k].Publish(mBands[k]);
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

void QuillmoorPlugin::RedrawGraph() {
  if (mGraph)
    mGraph->SetDirty(false);
}

void QuillmoorPlugin::ShowResponseStatus(const char* path, bool exists) {
  if (!mFileStatusLabel)
    return;
  if (const char* note = mFileSelector ? mFileSelector->TakeNote() : nullptr) {
    mFileStatusLabel->SetTextFromPlug(note);
    return;
  }
  if (!path[0]) {
    mFileStatusLabel->SetTextFromPlug("");
    return;
  }
  if (exists) {
    DebugLog("(si existe) en OnParamChange: [%s]", path);
    mFileStatusLabel->SetTextFromPlug("");
    return;
  }
  DebugLog("(si no existe) en OnParamChange: [%s]", path);
  char text[sizeof "FILE NOT FOUND: " + kMaxResponsePathBytes];
  std::snprintf(text, sizeof text, "%s%s", kFileNotFound, path);
  mFileStatusLabel->SetTextFromPlug(text);
}

// Any thread, lock held. The file is read on the main thread: the audio thread may be the caller.
// The host is asked every time: one that dropped an earlier request (or never serves any; the
// editor's tick then reads the file) must not keep later ones from being asked.
void QuillmoorPlugin::RequestResponseReload() {
  mResponseReloadPending = true;
  RequestHostCallback();
}

void QuillmoorPlugin::OnHostCallback() {
  char path[kMaxResponsePathBytes + 1];
  double values[kGraphPoints];
  for (;;) {
    bool tabSeparator, showStatus;
    {
      std::lock_guard<std::recursive_mutex> lock(GetMutex());
      if (!mResponseReloadPending)
        return;
      mResponseReloadPending = false;
      showStatus = mResponseStatusPending;
      mResponseStatusPending = false;
      const char* text = mi_pathStr ? mi_pathStr->Get() : "";
      snprintf(path, sizeof path, "%s", text);
      tabSeparator = mSeparator != 0;
    }
    if (showStatus && ApplyCorrectionFile(path)) {
      std::lock_guard<std::recursive_mutex> lock(GetMutex());
      // The picked file set the bands; the response it replaced as the path stays loaded.
      if (mi_pathStr && std::strcmp(mi_pathStr->Get(), path) == 0)
        mi_pathStr->Set(mShownResponsePath.Get());
      if (!mResponseReloadPending)
        return;
      continue;
    }
    ReadFreqResponse(path, tabSeparator, values, kGraphPoints);
    // Read first, then checked: a missing file reads as a flat response and is then reported.
    struct stat status;
    const bool exists = showStatus && path[0] && stat(path, &status) == 0;
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // A reaction asked again while the file was read: that read's values would be stale.
    if (mResponseReloadPending) {
      mResponseStatusPending = mResponseStatusPending || showStatus;
      continue;
    }
    for (int i = 0; i < kGraphPoints; ++i)
      mResponse[i].Set(values[i]);
    mShownResponsePath.Set(path);
    if (showStatus)
      ShowResponseStatus(path, exists);
    RedrawGraph();
    return;
  }
}
