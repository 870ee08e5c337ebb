// CLAP 1.1.10: the "clap.audio-ports" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The host calls the plugin's table to list its audio ports one by one; the plugin calls the
// host's table when that list changes.
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

enum {
  CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
  CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
  CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  uint32_t flags;
  uint32_t channel_count;
  const char* port_type;
  // Id of the opposite-direction port that may share its buffer with this one, or CLAP_INVALID_ID
  // for none.
  clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports {
  // Inputs and outputs are numbered apart: an index for get must be below the count taken with the
  // same is_input.
  uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
  bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
              clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

typedef struct clap_host_audio_ports {
  bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
  void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;

#ifdef __cplusplus
}
#endif
