// CLAP 1.1.10: descriptor and plug-in instance.
#pragma once

#include "clap/abi/host.h"
#include "clap/abi/process.h"

#ifdef __cplusplus
extern "C" {
#endif

// Describes a plug-in in a constant record and runs it through a table of functions. The host
// calls init first, then activate and start_processing before process, and unwinds with
// stop_processing, deactivate and destroy. Every function receives the clap_plugin itself, whose
// plugin_data leads to the implementation's own object.
typedef struct clap_plugin_descriptor {
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  // The array carries no count; a null pointer ends it.
  const char* const* features;
} clap_plugin_descriptor_t;

#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"
#define CLAP_PLUGIN_FEATURE_EQUALIZER "equalizer"

typedef struct clap_plugin {
  const clap_plugin_descriptor_t* desc;
  void* plugin_data;
  bool (*init)(const struct clap_plugin* plugin);
  void (*destroy)(const struct clap_plugin* plugin);
  // Block lengths stay within these two limits until deactivate, so buffers can be sized here.
  bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                   uint32_t max_frames_count);
  void (*deactivate)(const struct clap_plugin* plugin);
  bool (*start_processing)(const struct clap_plugin* plugin);
  void (*stop_processing)(const struct clap_plugin* plugin);
  void (*reset)(const struct clap_plugin* plugin);
  clap_process_status (*process)(const struct clap_plugin* plugin, const clap_process_t* process);
  const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
  void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;

#ifdef __cplusplus
}
#endif
