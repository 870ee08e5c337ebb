#pragma once
// A plug-in for the framework's own tests: the pure operations are stubs that record, in
// order, what the base asks of its binding and of its hooks.

#include "framework/IAudioPlugin.h"

#include <string>
#include <vector>

class TestPlug : public IAudioPlugin {
public:
  explicit TestPlug(const char* channelIO = "1-1 2-2", int nPresets = 0)
      : IAudioPlugin(Descriptor(channelIO, nPresets)) {}

  static IPluginDescriptor Descriptor(const char* channelIO, int nPresets) {
    IPluginDescriptor descriptor;
    descriptor.channelIO = channelIO;
    descriptor.nPresets = nPresets;
    return descriptor;
  }

  // Each entry is "what index", e.g. "begin 5", "notify 5 0.25", "change 3".
  std::vector<std::string> mCalls;

  void Record(const char* what, int idx) {
    mCalls.push_back(std::string(what) + " " + std::to_string(idx));
  }

  // Hooks and binding operations: all on the test's thread, which stands for whichever thread
  // the base names, with the lock as the base holds it.
  void OnParamChange(int paramIdx) override { Record("change", paramIdx); }
  void OnPresetRestored(int presetIdx) override { Record("restored", presetIdx); }
  bool AllocStateBuffer(int) override { return true; }
  void BeginParamGesture(int paramIdx, bool) override { Record("begin", paramIdx); }
  void NotifyParamValue(int paramIdx, double normalizedValue, bool) override {
    Record("notify", paramIdx);
    mCalls.back() += " " + std::to_string(normalizedValue);
  }
  void EndParamGesture(int paramIdx, bool) override { Record("end", paramIdx); }
  bool IsRenderingOffline() override { return false; }
  bool RequestEditorResize(int, int) override { return false; }
};

// The regular expression that matches an assertion's message, with the function and the text
// taken literally.
inline std::string AssertionMessage(const char* text, const char* function) {
  std::string pattern;
  const std::string literal =
      std::string("assertion \"") + text + "\" failed in function \"" + function + "\"";
  for (char c : literal) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern;
}
