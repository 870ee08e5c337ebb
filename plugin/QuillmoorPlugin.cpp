#include "plugin/QuillmoorPlugin.h"

#include "framework/Assert.h"
#include "framework/IParam.h"
#include "plugin/editor/ResponsePath.h"
#include "product/ProductInfo.h"

#include <cstdio>

namespace {

constexpr int FourCC(const char (&code)[5]) {
  return int(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
             uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

constexpr double kFreqShape = 7.020000483021908;
constexpr double kQShape = 5.151756855987454;
constexpr double kDefaultQ = 0.71;

constexpr double kDefaultBandFreq[kNumBands] = {20.0,    72.6497, 144.388, 263.301,
                                                462.128, 794.981, 1352.78, 2289.41,
                                                3866.88, 6534.13, 11065.5, 18805.9};

constexpr const char* kGraphViewNames[kNumGraphViews] = {"EQ_grafico", "FR_grafico",
                                                         "FRyEQ_grafico", "TARGET_grafico"};

// Presets and state leave room for the longest response path and its length field.
constexpr int kCustomDataBytes = 4 + kMaxResponsePathBytes;
// A bank holds the global parameters and a record per preset: name length, the longest name, the
// initialised flag, then the preset data.
constexpr int kBankRecordHeaderBytes = 4 + kMaxPresetName + 1;

} // namespace

QuillmoorPlugin::QuillmoorPlugin(const clap_host* host)
    : IClapPlugin(host, kNumParams, "1-1 2-2", kNumPresets, kProductName, "", kProductVendor,
                  kProductVersionNumber, FourCC(kProductCode), FourCC(kVendorCode), 0, 0) {
  AddParams();
  // The sizes follow the table: presets hold the non-global parameters, the state all of them.
  const int presetBytes = SelectedParamsSerializedSize(true, false) + kCustomDataBytes;
  SetPresetSize(presetBytes);
  AllocStateBuffer(SelectedParamsSerializedSize(true, true) + kCustomDataBytes);
  AllocBankBuffer(SelectedParamsSerializedSize(false, true) +
                  kNumPresets * (kBankRecordHeaderBytes + presetBytes));
  CapturePresets("Default", 1);
  LoadPreset(0);
  CapturePresets(nullptr, -1);
  BuildEditor();
}

void QuillmoorPlugin::AddParams() {
  char name[16];
  int idx = 0;
  for (int band = 1; band <= kNumBands; ++band) {
    snprintf(name, sizeof name, "f%d_btn", band);
    AddParam(idx++, new IBoolParam(name, true, "OFF", "ON"));
  }
  for (const char* viewName : kGraphViewNames) {
    IParam* view = new IBoolParam(viewName, true, "OFF", "ON");
    AddParam(idx++, view);
    view->SetGlobal(true);
  }
  AddParam(idx++, new IBoolParam("TipoF1", false, "Peak", "LowShelf"));
  AddParam(idx++, new IBoolParam("TipoF12", false, "HighShelf", "Peak"));
  for (int band = 1; band <= kNumBands; ++band) {
    snprintf(name, sizeof name, "f%dFreq", band);
    AddParam(idx++, new IDoubleExpParam(name, 2, "Hz", kFreqShape, kDefaultBandFreq[band - 1], 20.0,
                                        20000.0));
    snprintf(name, sizeof name, "f%dGain", band);
    AddParam(idx++, new IDoubleParam(name, 1, "dB", 0.0, -24.0, 24.0));
    snprintf(name, sizeof name, "f%dQ", band);
    AddParam(idx++, new IDoubleExpParam(name, 2, "", kQShape, kDefaultQ, 0.3, 12.0));
  }
  AddParam(idx++, new IDoubleParam("FR_file", 1, "", 0.0, 0.0, 1.0));
  AddParam(idx++, new IBoolParam("separator", false, "comma", "tab"));
  AddParam(idx++, new IDoubleParam("targetResponses", 1, "", 0.0, 0.0, 120.0));
  AddParam(idx++, new IDoubleParam("unloadFR", 1, "", 0.0, 0.0, 1.0));
  AddParam(idx++, new IDoubleParam("out", 1, "dB", 0.0, -12.0, 12.0));
  AddParam(idx++, new IBoolParam("bypassEQ", false, "OFF", "ON"));
  AddParam(idx++, new IBoolParam("splashScreen", false, "OFF", "ON"));
  QM_ASSERT(NParams() == kNumParams, "NParams() == kNumParams");
}
