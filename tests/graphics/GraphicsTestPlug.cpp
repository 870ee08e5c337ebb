/*
 * Builds the plug-in and graphics core that the editor tests work on, and logs what the core asks
 * of the plug-in. Gesture calls are logged and then passed to the real base, so their events also
 * reach the host through FlushToHost.
 */
#include "tests/graphics/GraphicsTestPlug.h"

#include "framework/IParam.h"
#include "tests/support/ParamEvents.h"

namespace {

IPluginDescriptor Descriptor() {
  IPluginDescriptor descriptor;
  descriptor.channelIO = "2-2";
  descriptor.nPresets = 1;
  return descriptor;
}

} // namespace

// Parameters are added in the order of the TestParam enum, because an index must be the next free
// one.
GraphicsTestPlug::GraphicsTestPlug(const clap_host* host) : IClapPlugin(host, Descriptor()) {
  AddParam(kParamPower, new IBoolParam("power", false));
  AddParam(kParamGain, new IDoubleParam("gain", 1, "dB", 0.0, -12.0, 12.0));
  AddParam(kParamFreq, new IDoubleExpParam("freq", 0, "Hz", 2.0, 1000.0, 20.0, 20000.0));
  AddParam(kParamMix, new IDoubleParam("mix", 0, "%", 50.0, 0.0, 100.0));
  AddParam(kParamMode, new IDoubleParam("mode", 0, "", 0.0, 0.0, 2.0));
  AddParam(kParamTrigger, new IBoolParam("trigger", false));
  AddParam(kParamLevel, new IDoubleParam("level", 1, "dB", -20.0, -60.0, 0.0));
  AddParam(kParamInvert, new IBoolParam("invert", false, "Normal", "Inverted"));
}

GraphicsTestPlug::~GraphicsTestPlug() {
  // Once attached, the core belongs to the base, which deletes it; deleting it here too would free
  // it twice.
  if (GetGraphics() != mMade)
    delete mMade;
}

TestGraphics* GraphicsTestPlug::MakeGraphics(int width, int height) {
  mMade = new TestGraphics(this, width, height, 0);
  mMade->SetDefaultScale(kScaleHalf);
  mMade->SetHandleMouseOver(true);
  return mMade;
}

void GraphicsTestPlug::BeginParamGesture(int paramIdx, bool lock) {
  calls.push_back({'b', paramIdx, 0.0});
  IClapPlugin::BeginParamGesture(paramIdx, lock);
}

void GraphicsTestPlug::EndParamGesture(int paramIdx, bool lock) {
  calls.push_back({'e', paramIdx, 0.0});
  IClapPlugin::EndParamGesture(paramIdx, lock);
}

void GraphicsTestPlug::OnParamChange(int paramIdx) {
  calls.push_back({'c', paramIdx, GetParam(paramIdx)->GetNormalized()});
}

bool GraphicsTestPlug::OnEditorRescale(int scale) {
  ++rescales;
  // Uses the core directly, so MakeGraphics must have run. The scale is switched before that
  // scale's bitmaps are loaded.
  mMade->Rescale(scale);
  if (resourceTables[scale])
    mMade->PreloadBitmaps(resourceTables[scale]);
  return true;
}

std::vector<std::string> GraphicsTestPlug::FlushToHost() {
  return FlushParamEvents(GetClapPlugin());
}
