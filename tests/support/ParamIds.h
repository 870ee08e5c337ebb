#pragma once
// Quillmoor's parameters as tests and benchmarks address them through the CLAP ABI: the id of
// each, and the table of names, modules and kinds in id order from which the sizes of the saved
// parameter data follow. tests/clap/param_ids_test.cpp holds every entry against the built
// plug-in's get_info, so an id here cannot drift from the plug-in's table.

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
  const char* name;   // what hosts show
  const char* module; // the band's group, or empty
  Kind kind;          // a switch is stepped with two steps and saved in one byte, a value in eight
  bool global;        // kept out of presets
};

constexpr Entry kTable[kCount] = {
    {"Band 1 On", "Band 1", kSwitch, false},
    {"Band 2 On", "Band 2", kSwitch, false},
    {"Band 3 On", "Band 3", kSwitch, false},
    {"Band 4 On", "Band 4", kSwitch, false},
    {"Band 5 On", "Band 5", kSwitch, false},
    {"Band 6 On", "Band 6", kSwitch, false},
    {"Band 7 On", "Band 7", kSwitch, false},
    {"Band 8 On", "Band 8", kSwitch, false},
    {"Band 9 On", "Band 9", kSwitch, false},
    {"Band 10 On", "Band 10", kSwitch, false},
    {"Band 11 On", "Band 11", kSwitch, false},
    {"Band 12 On", "Band 12", kSwitch, false},
    {"Show EQ Curve", "", kSwitch, true},
    {"Show Response", "", kSwitch, true},
    {"Show Response + EQ", "", kSwitch, true},
    {"Show Target", "", kSwitch, true},
    {"Band 1 Type", "Band 1", kSwitch, false},
    {"Band 12 Type", "Band 12", kSwitch, false},
    {"Band 1 Frequency", "Band 1", kValue, false},
    {"Band 1 Gain", "Band 1", kValue, false},
    {"Band 1 Q", "Band 1", kValue, false},
    {"Band 2 Frequency", "Band 2", kValue, false},
    {"Band 2 Gain", "Band 2", kValue, false},
    {"Band 2 Q", "Band 2", kValue, false},
    {"Band 3 Frequency", "Band 3", kValue, false},
    {"Band 3 Gain", "Band 3", kValue, false},
    {"Band 3 Q", "Band 3", kValue, false},
    {"Band 4 Frequency", "Band 4", kValue, false},
    {"Band 4 Gain", "Band 4", kValue, false},
    {"Band 4 Q", "Band 4", kValue, false},
    {"Band 5 Frequency", "Band 5", kValue, false},
    {"Band 5 Gain", "Band 5", kValue, false},
    {"Band 5 Q", "Band 5", kValue, false},
    {"Band 6 Frequency", "Band 6", kValue, false},
    {"Band 6 Gain", "Band 6", kValue, false},
    {"Band 6 Q", "Band 6", kValue, false},
    {"Band 7 Frequency", "Band 7", kValue, false},
    {"Band 7 Gain", "Band 7", kValue, false},
    {"Band 7 Q", "Band 7", kValue, false},
    {"Band 8 Frequency", "Band 8", kValue, false},
    {"Band 8 Gain", "Band 8", kValue, false},
    {"Band 8 Q", "Band 8", kValue, false},
    {"Band 9 Frequency", "Band 9", kValue, false},
    {"Band 9 Gain", "Band 9", kValue, false},
    {"Band 9 Q", "Band 9", kValue, false},
    {"Band 10 Frequency", "Band 10", kValue, false},
    {"Band 10 Gain", "Band 10", kValue, false},
    {"Band 10 Q", "Band 10", kValue, false},
    {"Band 11 Frequency", "Band 11", kValue, false},
    {"Band 11 Gain", "Band 11", kValue, false},
    {"Band 11 Q", "Band 11", kValue, false},
    {"Band 12 Frequency", "Band 12", kValue, false},
    {"Band 12 Gain", "Band 12", kValue, false},
    {"Band 12 Q", "Band 12", kValue, false},
    {"Response File", "", kValue, false},
    {"Separator", "", kSwitch, false},
    {"Target Level", "", kValue, false},
    {"Unload Response", "", kValue, false},
    {"Output", "", kValue, false},
    {"Bypass", "", kSwitch, false},
    {"Splash", "", kSwitch, false},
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
