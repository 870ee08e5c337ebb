// The tests' view of the host library (host/): the plug-in loaded through clap_entry, instances
// made through the factory, and the objects a host hands over (event lists, streams, audio
// buffers), each able to misbehave on request. Tests, benchmarks and fuzz targets use it.
//
//   TestHost host;                         // offers "clap.params" and "clap.log"
//   TestPlugin plugin(host);               // QUILLMOOR_CLAP_PATH in tests declared NEEDS_CLAP
//   ASSERT_TRUE(plugin.Ready(48000.0, 512));
//   AudioPort64 in(2, 64), out(2, 64);
//   InputEvents events(std::vector<clap_event_param_value>{ParamValueEvent(0, 3, 0.5)});
//   events.Add(NoteEvent(2, CLAP_EVENT_NOTE_ON, 60, 1.0));
//   OutputEvents pushed;
//   clap_process_t process = MakeProcess(64, in, out, events, pushed);
//   plugin->process(plugin.Get(), &process);
#pragma once

#include "clap/abi/clap.h"
#include "host/ClapHost.h"
#include "host/ClapModule.h"
#include "host/HostAudio.h"
#include "host/HostEvents.h"
#include "host/HostStreams.h"

using TestHost = ClapHost;
using TestHostOptions = HostOptions;

// What process answers a host that does nothing wrong: CONTINUE, or SLEEP once a silent input has
// let the plug-in's tail die away.
inline bool Processed(clap_process_status status) {
  return status == CLAP_PROCESS_CONTINUE || status == CLAP_PROCESS_SLEEP;
}

// One instance from the factory, destroyed (after stop_processing and deactivate when needed)
// with this object. Get() is null when create_plugin refused.
class TestPlugin {
public:
#ifdef QUILLMOOR_CLAP_PATH
  explicit TestPlugin(TestHost& host, const char* path = QUILLMOOR_CLAP_PATH,
                      const char* pluginId = nullptr);
#else
  TestPlugin(TestHost& host, const char* path, const char* pluginId = nullptr);
#endif
  ~TestPlugin();
  TestPlugin(const TestPlugin&) = delete;
  TestPlugin& operator=(const TestPlugin&) = delete;

  const clap_plugin* Get() const {
    return mPlugin;
  }
  const clap_plugin* operator->() const {
    return mPlugin;
  }

  bool Init();
  bool Activate(double sampleRate, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  // init, activate and start_processing in a row.
  bool Ready(double sampleRate, uint32_t maxFrames);

  template <class Extension> const Extension* Ext(const char* id) const {
    return static_cast<const Extension*>(mPlugin->get_extension(mPlugin, id));
  }
  const clap_plugin_params* Params() const {
    return Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  }
  const clap_plugin_state* State() const {
    return Ext<clap_plugin_state>(CLAP_EXT_STATE);
  }

private:
  const clap_plugin* mPlugin = nullptr;
  bool mActive = false;
  bool mProcessing = false;
};
