#pragma once
// The tool's CLAP host: loads a .clap through clap_entry, creates the Quillmoor instance through
// the factory and drives it as a host does, on one thread that is both the main and the audio
// thread. Everything the plug-in hands back (counts, names, texts, values) is checked here.

#include "clap/abi/clap.h"
#include "host/ClapHost.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the plug-in is when --plugin does not say: each $CLAP_PATH folder, ~/.clap,
// /usr/lib/clap. Empty when none holds Quillmoor.clap.
std::string FindInstalledPlugin();

struct PluginParam {
  clap_id id;
  std::string name;
  std::string key; // the name earlier versions gave it (product/ParamNames.h)
  bool stepped;
  double maxValue; // host range is 0..maxValue
};

struct ParamValue {
  clap_id id;
  double value; // host value
};

class PluginHost {
public:
  PluginHost();
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Opens the file, creates and initialises the instance. False with the reason in error.
  bool Load(const std::string& path, std::string& error);

  const std::vector<PluginParam>& Params() const { return mParams; }
  // By the name the plug-in gives, or by the key of earlier versions.
  const PluginParam* FindParam(const std::string& name) const;

  // The plug-in's own conversions between host values and texts in its units.
  bool ValueToText(clap_id id, double value, std::string& text);
  bool TextToValue(clap_id id, const std::string& text, double& value);
  double Value(clap_id id);
  // The present value in the plug-in's units. CLAP only hands out host values; the plug-in's
  // text_to_value is the one exact map from its units, so it is inverted by bisection.
  double PlainValue(const PluginParam& param);
  // The range in the plug-in's units, read from the texts of host values 0 and maxValue.
  bool PlainRange(const PluginParam& param, double& min, double& max, std::string& unit);

  // Sends value events through the params flush, as a host does while not processing.
  void SetValues(const std::vector<ParamValue>& values);

  bool LoadState(const std::vector<uint8_t>& bytes);
  bool SaveState(std::vector<uint8_t>& bytes);

  bool Activate(double sampleRate, uint32_t maxFrames);
  // The host's reset: clears the filter histories, for a second pass over the same input.
  void Reset();
  // Runs one block of two channels; in and out may not overlap.
  bool Process(double* const in[2], double* const out[2], uint32_t frames);

private:
  void Unload();
  void RunMainThreadCallback();

  ClapHost mHost;
  const clap_plugin_entry* mEntry = nullptr;
  const clap_plugin* mPlugin = nullptr;
  const clap_plugin_params* mParamsExt = nullptr;
  const clap_plugin_state* mStateExt = nullptr;
  std::vector<PluginParam> mParams;
  int mCallbacksRun = 0;
  bool mActive = false;
  bool mProcessing = false;
  uint32_t mMaxFrames = 0;
  int64_t mSteadyTime = 0;
};
