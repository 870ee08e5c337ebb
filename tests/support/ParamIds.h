#pragma once
// Quillmoor's parameters as tests and benchmarks address them through the CLAP ABI: the id of
// each, and the table of names and kinds in id order from which the sizes of the saved parameter
// data follow. tests/clap/param_ids_test.cpp holds every entry against the built plug-in's
// get_info, so an id here cannot drift from the plug-in's table.

#include "clap/abi/clap.h"

namespace ParamId {

constexpr int kNumBands = 12;

// Bands are numbered 1 to 12, as the parameter names number them.
constexpr clap_id BandOn(int band) {
  return clap_id(band - 1);
}
constexpr clap_id kEqGraph = 12;
constexpr clap_id kFrGraph = 13;
constexpr clap_id kFrEqGraph = 14;
constexpr clap_id kTargetGraph = 15;
constexpr clap_id kTypeBand1 = 16;
constexpr clap_id kTypeBand12 = 17;
constexpr clap_id BandFreq(int band) {
  return clap_id(18 + 3 * (band - 1));
}
constexpr clap_id BandGain(int band) {
  return BandFreq(band) + 1;
}
constexpr clap_id BandQ(int band) {
  return BandFreq(band) + 2;
}
constexpr clap_id kFreqResponse = 54;
constexpr clap_id kSeparator = 55;
constexpr clap_id kTargetLevel = 56;
constexpr clap_id kUnloadResponse = 57;
constexpr clap_id kOut = 58;
constexpr clap_id kBypass = 59;
constexpr clap_id kSplashScreen = 60;
constexpr clap_id kCount = 61;

enum Kind : bool { kValue = false, kSwitch = true };

struct Entry {
  const char* name;
  Kind kind;   // a switch is stepped with two steps and saved in one byte, a value in eight
  bool global; // kept out of presets
};

constexpr Entry kTable[kCount] = {
    {"f1_btn", kSwitch, false},
    {"f2_btn", kSwitch, false},
    {"f3_btn", kSwitch, false},
    {"f4_btn", kSwitch, false},
    {"f5_btn", kSwitch, false},
    {"f6_btn", kSwitch, false},
    {"f7_btn", kSwitch, false},
    {"f8_btn", kSwitch, false},
    {"f9_btn", kSwitch, false},
    {"f10_btn", kSwitch, false},
    {"f11_btn", kSwitch, false},
    {"f12_btn", kSwitch, false},
    {"EQ_grafico", kSwitch, true},
    {"FR_grafico", kSwitch, true},
    {"FRyEQ_grafico", kSwitch, true},
    {"TARGET_grafico", kSwitch, true},
    {"TipoF1", kSwitch, false},
    {"TipoF12", kSwitch, false},
    {"f1Freq", kValue, false},
    {"f1Gain", kValue, false},
    {"f1Q", kValue, false},
    {"f2Freq", kValue, false},
    {"f2Gain", kValue, false},
    {"f2Q", kValue, false},
    {"f3Freq", kValue, false},
    {"f3Gain", kValue, false},
    {"f3Q", kValue, false},
    {"f4Freq", kValue, false},
    {"f4Gain", kValue, false},
    {"f4Q", kValue, false},
    {"f5Freq", kValue, false},
    {"f5Gain", kValue, false},
    {"f5Q", kValue, false},
    {"f6Freq", kValue, false},
    {"f6Gain", kValue, false},
    {"f6Q", kValue, false},
    {"f7Freq", kValue, false},
    {"f7Gain", kValue, false},
    {"f7Q", kValue, false},
    {"f8Freq", kValue, false},
    {"f8Gain", kValue, false},
    {"f8Q", kValue, false},
    {"f9Freq", kValue, false},
    {"f9Gain", kValue, false},
    {"f9Q", kValue, false},
    {"f10Freq", kValue, false},
    {"f10Gain", kValue, false},
    {"f10Q", kValue, false},
    {"f11Freq", kValue, false},
    {"f11Gain", kValue, false},
    {"f11Q", kValue, false},
    {"f12Freq", kValue, false},
    {"f12Gain", kValue, false},
    {"f12Q", kValue, false},
    {"FR_file", kValue, false},
    {"separator", kSwitch, false},
    {"targetResponses", kValue, false},
    {"unloadFR", kValue, false},
    {"out", kValue, false},
    {"bypassEQ", kSwitch, false},
    {"splashScreen", kSwitch, false},
};

// Bytes of one saved value.
constexpr int SavedBytes(const Entry& entry) {
  return entry.kind == kSwitch ? 1 : 8;
}

// Bytes of the parameter values at the front of the state (every parameter) and of a preset (the
// ones that are not global), in id order.
constexpr int ParamBytes(bool withGlobal) {
  int bytes = 0;
  for (const Entry& entry : kTable)
    if (withGlobal || !entry.global)
      bytes += SavedBytes(entry);
  return bytes;
}
constexpr int kStateParamBytes = ParamBytes(true);
constexpr int kPresetParamBytes = ParamBytes(false);

// Byte offset of a parameter's value in the state.
constexpr int StateOffset(clap_id id) {
  int offset = 0;
  for (clap_id i = 0; i < id; ++i)
    offset += SavedBytes(kTable[i]);
  return offset;
}

} // namespace ParamId
