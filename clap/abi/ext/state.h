// CLAP 1.1.10: the "clap.state" extension.
#pragma once

#include "clap/abi/plugin.h"
#include "clap/abi/stream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Saves and restores a plug-in's state through byte streams the host supplies; the second table
// runs the other way, letting the plug-in tell the host that its state has changed.
static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state {
  bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
  bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
  void (*mark_dirty)(const clap_host_t* host);
} clap_host_state_t;

#ifdef __cplusplus
}
#endif
