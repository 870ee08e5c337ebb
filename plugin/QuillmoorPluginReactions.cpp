// The reactions to parameter changes. OnParamChange runs where the DSP state lives and keeps the
// audio loop's records; NoteMainThreadWork, on whichever thread set the value, notes the file
// work for the main thread. What the editor shows follows on the main thread (the view).
#include "plugin/QuillmoorPlugin.h"

#include "dsp/BandTypes.h"
#include "framework/IParam.h"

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
    mBandOn[paramIdx] = GetDspValue(paramIdx) != 0.0;
    NoteTailChanged();
    return;
  }
  if (paramIdx >= kParamBandValues && paramIdx < kParamFreqResponse) {
    mBandsToDesign |= 1u << ((paramIdx - kParamBandValues) / kValuesPerBand);
    return;
  }
  switch (paramIdx) {
  case kParamTypeBand1:
    mBandsToDesign |= 1u;
    break;
  case kParamTypeBand12:
    mBandsToDesign |= 1u << (kNumBands - 1);
    break;
  case kParamOutGain:
    mOutGainDb = GetDspValue(paramIdx);
    break;
  case kParamBypass:
    mBypass = GetDspValue(paramIdx) != 0.0;
    NoteTailChanged();
    break;
  default: // what the editor shows, and the file triggers: nothing of the audio's
    break;
  }
}

void QuillmoorPlugin::DesignPendingBands() {
  for (uint32_t pending = mBandsToDesign; pending; pending &= pending - 1)
    RedesignBand(__builtin_ctz(pending));
  mBandsToDesign = 0;
}

namespace {

// Band k's settings from value(id), then its coefficients: one design for the audio's records and
// the editor's copies.
template <class Value> void DesignBand(BandFilter& band, int k, Value value) {
  const int values = kParamBandValues + k * kValuesPerBand;
  band.frequency = value(values);
  band.gain = value(values + 1);
  band.Q = value(values + 2);
  if (k == 0)
    band.type = Band1Type(value(kParamTypeBand1) != 0.0);
  if (k == kNumBands - 1)
    band.type = Band12Type(value(kParamTypeBand12) != 0.0);
  UpdateCoefficients(band);
}

} // namespace

// The values applied to the DSP state, so that the order in which they arrive does not matter
// and none the main thread has not yet handed over slips in.
void QuillmoorPlugin::RedesignBand(int k) {
  DesignBand(mBands[k], k, [this](int paramIdx) { return GetDspValue(paramIdx); });
  NoteTailChanged();
}

// The parameters the editor shows.
void QuillmoorPlugin::RedesignShownBand(int k) {
  BandFilter& band = mShownBands[k];
  // Until activate the bands are designed for the records' own rate, as the audio's are.
  if (GetFlags() & kPlugSampleRateSet)
    band.sampleRate = GetSampleRate();
  DesignBand(band, k, [this](int paramIdx) { return GetParam(paramIdx)->GetPlain(); });
  mGraphBands[k].Publish(band);
}

void QuillmoorPlugin::NoteMainThreadWork(int paramIdx) {
  switch (paramIdx) {
  case kParamFreqResponse:
    // Every change, whatever the value: the file is read again and its status shown.
    RequestFileWork(kReadResponse | kShowStatus);
    break;
  case kParamSeparator:
    RequestFileWork(kReadResponse);
    break;
  case kParamUnloadResponse:
    // 0 is the button's release: only the press forgets the file.
    if (DoubleValue(paramIdx) != 0.0)
      RequestFileWork(kForgetResponse | kReadResponse);
    break;
  default:
    break;
  }
}

// Any thread. The host is asked every time: one that dropped an earlier request (or never serves
// any; the editor's tick then does the work) must not keep later ones from being asked.
void QuillmoorPlugin::RequestFileWork(uint32_t work) {
  mFileWork.fetch_or(work, std::memory_order_release);
  RequestHostCallback();
}
