// CLAP 1.1.10: the "clap.latency" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_LATENCY[] = "clap.latency";

// The delay is given in samples.
typedef struct clap_plugin_latency {
  uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

// Tells the host that a figure it fetched earlier no longer holds.
typedef struct clap_host_latency {
  void (*changed)(const clap_host_t* host);
} clap_host_latency_t;

#ifdef __cplusplus
}
#endif
