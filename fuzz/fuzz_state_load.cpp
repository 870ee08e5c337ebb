// Arbitrary bytes as a saved state, handed to the built plug-in's "clap.state" load the way a host
// does, in pieces of a size the first byte chooses. Whatever loads must save again and process
// audio to finite samples.
#include "clap/abi/clap.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t position;
  size_t piece;
};

// Main thread, during state load: at most one piece per call.
int64_t ReadPiece(const clap_istream_t* stream, void* buffer, uint64_t size) {
  Source* source = static_cast<Source*>(stream->ctx);
  size_t n = source->size - source->position;
  if (n > source->piece)
    n = source->piece;
  if (n > size)
    n = static_cast<size_t>(size);
  std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  return static_cast<int64_t>(n);
}

// Main thread, during state save: takes everything and keeps nothing.
int64_t WriteAll(const clap_ostream_t*, const void*, uint64_t size) {
  return static_cast<int64_t>(size);
}

// Any thread: this host offers no extension and ignores every request.
const void* NoExtension(const clap_host_t*, const char*) {
  return nullptr;
}
void NoRequest(const clap_host_t*) {}

const clap_host_t kHost = {{CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION},
                           nullptr,
                           "fuzz",
                           "quillmoor",
                           nullptr,
                           "1",
                           NoExtension,
                           NoRequest,
                           NoRequest,
                           NoRequest};

// Audio thread, during process: no input events, and output events are dropped.
uint32_t NoEvents(const clap_input_events_t*) {
  return 0;
}
const clap_event_header_t* NoEvent(const clap_input_events_t*, uint32_t) {
  return nullptr;
}
bool DropEvent(const clap_output_events_t*, const clap_event_header_t*) {
  return true;
}

const clap_plugin_t* gPlugin;
const clap_plugin_state_t* gState;

const clap_plugin_t* CreatePlugin() {
  void* library = dlopen(QUILLMOOR_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
  }
  const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(library, "clap_entry"));
  if (!entry || !entry->init(QUILLMOOR_CLAP_PATH))
    std::abort();
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin_t* plugin =
      factory->create_plugin(factory, &kHost, factory->get_plugin_descriptor(factory, 0)->id);
  if (!plugin || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, 64) ||
      !plugin->start_processing(plugin))
    std::abort();
  return plugin;
}

void ProcessAndCheck() {
  double left[64], right[64];
  for (int i = 0; i < 64; ++i)
    left[i] = right[i] = i == 0 ? 1.0 : 0.0;
  double* channels[2] = {left, right};
  clap_audio_buffer_t in = {nullptr, channels, 2, 0, 0};
  clap_audio_buffer_t out = {nullptr, channels, 2, 0, 0};
  const clap_input_events_t inEvents = {nullptr, NoEvents, NoEvent};
  const clap_output_events_t outEvents = {nullptr, DropEvent};
  const clap_process_t process = {0, 64, nullptr, &in, &out, 1, 1, &inEvents, &outEvents};
  gPlugin->process(gPlugin, &process);
  for (int i = 0; i < 64; ++i)
    if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPlugin = CreatePlugin();
  gState = static_cast<const clap_plugin_state_t*>(gPlugin->get_extension(gPlugin, CLAP_EXT_STATE));
  if (!gState)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  Source source = {data + 1, size - 1, 0, static_cast<size_t>(data[0] % 16) + 1};
  const clap_istream_t in = {&source, ReadPiece};
  if (gState->load(gPlugin, &in)) {
    const clap_ostream_t out = {nullptr, WriteAll};
    if (!gState->save(gPlugin, &out))
      std::abort();
  }
  ProcessAndCheck();
  return 0;
}
