/*
 * Builds the parameter table and, from it, the sizes of the preset and state buffers and the first
 * preset. The constructor runs once on the main thread; AddParams gives each parameter its index
 * by the order of the calls.
 */
#include "plugin/QuillmoorPlugin.h"

#include "framework/Assert.h"
#include "framework/IParam.h"
#include "plugin/editor/ResponsePath.h"
#include "product/ParamNames.h"

namespace {

constexpr double kFreqShape = 7.020000483021908;
constexpr double kQShape = 5.151756855987454;
constexpr double kDefaultQ = 0.71;

static_assert(kNamedParams == kNumParams && kNamedBands == kNumBands, "every parameter is named");

// Start frequencies in Hz, one per band, within the 20 to 20000 range that AddParams sets.
constexpr double kDefaultBandFreq[kNumBands] = {20.0,    72.6497, 144.388, 263.301,
                                                462.128, 794.981, 1352.78, 2289.41,
                                                3866.88, 6534.13, 11065.5, 18805.9};

// Presets and state leave room for the longest response path and its length field.
constexpr int kCustomDataBytes = 4 + kMaxResponsePathBytes;

IPluginDescriptor Descriptor() {
  IPluginDescriptor descriptor;
  descriptor.channelIO = "1-1 2-2";
  descriptor.nPresets = kNumPresets;
  return descriptor;
}

} // namespace

QuillmoorPlugin::QuillmoorPlugin(const clap_host* host) : IClapPlugin(host, Descriptor()) {
  // Must come first: the sizes and the preset captures below work from the parameters added here.
  AddParams();
  // The sizes follow the table: presets hold the non-global parameters, the state all of them.
  const int presetBytes = SelectedParamsSerializedSize(true, false) + kCustomDataBytes;
  SetPresetSize(presetBytes);
  AllocStateBuffer(SelectedParamsSerializedSize(true, true) + kCustomDataBytes);
  CapturePresets("Default", 1);
  LoadPreset(0);
  CapturePresets(nullptr, -1);
}

void QuillmoorPlugin::AddParams() {
  ParamNaming naming[kNumParams];
  for (int idx = 0; idx < kNumParams; ++idx)
    NameParam(idx, &naming[idx]);
  int idx = 0;
  // The argument of a call is built before the body raises idx, so name, module and index belong
  // to the same parameter.
  auto add = [&](IParam* param) {
    param->SetModule(naming[idx].module);
    AddParam(idx++, param);
    return param;
  };
  for (int band = 1; band <= kNumBands; ++band)
    add(new IBoolParam(naming[idx].name, true, "OFF", "ON"));
  // Global, so presets leave these switches out while the state saves them.
  for (int view = 0; view < kNumGraphViews; ++view)
    add(new IBoolParam(naming[idx].name, true, "OFF", "ON"))->SetGlobal(true);
  add(new IBoolParam(naming[idx].name, false, "Peak", "LowShelf"));
  add(new IBoolParam(naming[idx].name, false, "HighShelf", "Peak"));
  // Frequency, gain, Q must keep this order to match kParamBandValues + 3k: band 2 (k = 1) gets
  // indexes 21, 22 and 23.
  for (int band = 1; band <= kNumBands; ++band) {
    add(new IDoubleExpParam(naming[idx].name, 2, "Hz", kFreqShape, kDefaultBandFreq[band - 1], 20.0,
                            20000.0));
    add(new IDoubleParam(naming[idx].name, 1, "dB", 0.0, -24.0, 24.0));
    add(new IDoubleExpParam(naming[idx].name, 2, "", kQShape, kDefaultQ, 0.3, 12.0));
  }
  // From here the calls follow the enum from kParamFreqResponse (54) to kParamSplashScreen (60).
  add(new IDoubleParam(naming[idx].name, 1, "", 0.0, 0.0, 1.0));
  add(new IBoolParam(naming[idx].name, false, "comma", "tab"));
  add(new IDoubleParam(naming[idx].name, 1, "", 0.0, 0.0, 120.0));
  add(new IDoubleParam(naming[idx].name, 1, "", 0.0, 0.0, 1.0));
  add(new IDoubleParam(naming[idx].name, 1, "dB", 0.0, -12.0, 12.0));
  add(new IBoolParam(naming[idx].name, false, "OFF", "ON"));
  add(new IBoolParam(naming[idx].name, false, "OFF", "ON"));
  // Checks the count, not the order of the calls.
  QM_ASSERT(NParams() == kNumParams, "NParams() == kNumParams");
}
