/*
 * Creates one plug-in instance through the factory and drives it through the CLAP life cycle.
 * mActive and mProcessing hold what activate and start_processing last answered, so that teardown
 * undoes only the steps that succeeded.
 */
#include "tests/support/TestHost.h"

TestPlugin::TestPlugin(TestHost& host, const char* path, const char* pluginId) {
  const clap_plugin_factory* factory = LoadClapFactory(path);
  if (!factory)
    return;
  if (!pluginId) {
    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    if (!descriptor)
      return;
    pluginId = descriptor->id;
  }
  mPlugin = factory->create_plugin(factory, host.Get(), pluginId);
}

TestPlugin::~TestPlugin() {
  if (!mPlugin)
    return;
  // CLAP wants processing stopped before deactivation, and both before destroy; each call does
  // nothing if the test already made it.
  StopProcessing();
  Deactivate();
  mPlugin->destroy(mPlugin);
}

bool TestPlugin::Init() {
  return mPlugin->init(mPlugin);
}

bool TestPlugin::Activate(double sampleRate, uint32_t maxFrames) {
  mActive = mPlugin->activate(mPlugin, sampleRate, 1, maxFrames);
  return mActive;
}

void TestPlugin::Deactivate() {
  if (mActive)
    mPlugin->deactivate(mPlugin);
  mActive = false;
}

bool TestPlugin::StartProcessing() {
  mProcessing = mPlugin->start_processing(mPlugin);
  return mProcessing;
}

void TestPlugin::StopProcessing() {
  if (mProcessing)
    mPlugin->stop_processing(mPlugin);
  mProcessing = false;
}

bool TestPlugin::Ready(double sampleRate, uint32_t maxFrames) {
  // The null check comes first because the steps use mPlugin unchecked; the chain stops at the
  // first refusal.
  return mPlugin && Init() && Activate(sampleRate, maxFrames) && StartProcessing();
}
