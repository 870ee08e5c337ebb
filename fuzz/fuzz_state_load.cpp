// Arbitrary bytes as a saved state, handed to the built plug-in's "clap.state" load the way a host
// does, in pieces of a size the first byte chooses. Whatever loads must save again and process
// audio to finite samples.
#include "host/ClapHost.h"
#include "host/ClapModule.h"
#include "host/HostAudio.h"
#include "host/HostEvents.h"
#include "host/HostStreams.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kFrames = 64;

ClapHost* gHost;
const clap_plugin* gPlugin;
const clap_plugin_state* gState;
AudioPort64* gIn;
AudioPort64* gOut;

// A host without extensions that ignores every request.
const clap_plugin* CreatePlugin() {
  HostOptions options;
  options.name = "fuzz";
  options.offerParams = false;
  options.offerLog = false;
  gHost = new ClapHost(options);
  const clap_plugin_factory* factory = LoadClapFactory(QUILLMOOR_CLAP_PATH);
  if (!factory)
    std::abort();
  const clap_plugin* plugin =
      factory->create_plugin(factory, gHost->Get(), factory->get_plugin_descriptor(factory, 0)->id);
  if (!plugin || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, kFrames) ||
      !plugin->start_processing(plugin))
    std::abort();
  return plugin;
}

void ProcessAndCheck() {
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < kFrames; ++i)
      gIn->Channel(c)[i] = i == 0 ? 1.0 : 0.0;
  const InputEvents none;
  OutputEvents pushed;
  const clap_process process = MakeProcess(kFrames, *gIn, *gOut, none, pushed);
  gPlugin->process(gPlugin, &process);
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < kFrames; ++i)
      if (!std::isfinite(gOut->Channel(c)[i]))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPlugin = CreatePlugin();
  gState = static_cast<const clap_plugin_state*>(gPlugin->get_extension(gPlugin, CLAP_EXT_STATE));
  if (!gState)
    std::abort();
  gIn = new AudioPort64(2, kFrames);
  gOut = new AudioPort64(2, kFrames);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  StreamLimits pieces;
  pieces.maxPerCall = data[0] % 16 + 1;
  InputStream in(std::vector<uint8_t>(data + 1, data + size), pieces);
  if (gState->load(gPlugin, in.Get())) {
    OutputStream out;
    if (!gState->save(gPlugin, out.Get()))
      std::abort();
  }
  ProcessAndCheck();
  return 0;
}
