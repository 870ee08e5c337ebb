// A tiny plug-in on the binding that records which hooks ran, in order, so tests can hold the
// binding's call sequences against what a host did. Driven through its clap_plugin, as a host
// would; the base pass-through does the audio.
#pragma once

#include "clap/IClapPlugin.h"
#include "tests/support/TestHost.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

enum SpyParam { kSpySwitch = 0, kSpyGain = 1, kSpyFreq = 2, kSpyNumParams = 3 };

class SpyPlugin : public IClapPlugin {
public:
  // "2-2": stereo both ways.
  explicit SpyPlugin(const clap_host* host) : IClapPlugin(host, Descriptor()) {
    AddParam(kSpySwitch, new IBoolParam("Switch", false, "Off", "On"));
    AddParam(kSpyGain, new IDoubleParam("Gain", 1, "dB", 0.0, -12.0, 12.0));
    AddParam(kSpyFreq, new IDoubleExpParam("Freq", 0, "Hz", 4.0, 1000.0, 20.0, 20000.0));
  }

  // Hooks: each runs on the thread the binding calls it on, with the lock as the binding holds it.
  void Reset() override { calls.push_back("Reset"); }
  void OnParamChange(int paramIdx) override {
    calls.push_back("OnParamChange(" + std::to_string(paramIdx) + ")");
  }
  void SetSampleRate(double sampleRate) override {
    calls.push_back("SetSampleRate(" + Number(sampleRate) + ")");
    IClapPlugin::SetSampleRate(sampleRate);
  }
  int SetBlockSize(int blockSize) override {
    calls.push_back("SetBlockSize(" + std::to_string(blockSize) + ")");
    return IClapPlugin::SetBlockSize(blockSize);
  }
  void OnProcessingChanged(bool active) override {
    calls.push_back(active ? "OnProcessingChanged(true)" : "OnProcessingChanged(false)");
    IClapPlugin::OnProcessingChanged(active);
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override {
    calls.push_back("ProcessDoubleReplacing(" + std::to_string(nFrames) + ")");
    lastInputs[0] = inputs ? inputs[0] : nullptr;
    lastOutputs[0] = outputs ? outputs[0] : nullptr;
    IClapPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  // Main thread: notes whether another thread could take the instance lock meanwhile.
  void OnHostCallback() override {
    bool lockFree = false;
    std::thread probe([&] {
      lockFree = GetMutex().try_lock();
      if (lockFree)
        GetMutex().unlock();
    });
    probe.join();
    calls.push_back(lockFree ? "OnHostCallback" : "OnHostCallback(locked)");
  }

  const clap_plugin* Clap() const { return GetClapPlugin(); }
  IParam* Param(int idx) const { return GetParam(idx); }

  std::vector<std::string> calls;
  double* lastInputs[1] = {};
  double* lastOutputs[1] = {};

private:
  static IPluginDescriptor Descriptor() {
    IPluginDescriptor descriptor;
    descriptor.channelIO = "2-2";
    descriptor.nPresets = 1;
    return descriptor;
  }
  static std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
};

// A spy created as a host creates an instance, destroyed through its clap_plugin's destroy.
struct SpyFixture {
  explicit SpyFixture(TestHostOptions options = TestHostOptions())
      : host(options), spy(new SpyPlugin(host.Get())), plugin(spy->Clap()) {}
  ~SpyFixture() { plugin->destroy(plugin); }

  template <class Extension> const Extension* Ext(const char* id) const {
    return static_cast<const Extension*>(plugin->get_extension(plugin, id));
  }
  // init, activate, start_processing, then a clean record of calls.
  bool Ready(double sampleRate = 48000.0, uint32_t maxFrames = 512) {
    const bool ok = plugin->init(plugin) && plugin->activate(plugin, sampleRate, 1, maxFrames) &&
                    plugin->start_processing(plugin);
    spy->calls.clear();
    return ok;
  }

  TestHost host;
  SpyPlugin* spy;
  const clap_plugin* plugin;
};
