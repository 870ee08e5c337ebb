// CLAP 1.1.10: the "clap.tail" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The plugin reports its tail here and tells the host when it changes.
static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail {
  // In samples; INT32_MAX or more means endless.
  uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail {
  void (*changed)(const clap_host_t* host);
} clap_host_tail_t;

#ifdef __cplusplus
}
#endif
