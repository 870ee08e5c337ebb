// CLAP 1.1.10: the "clap.timer-support" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Has the host call the plugin back at intervals on the main thread.
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support {
  void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support {
  // The host writes the new id to timer_id; keep it, as unregister_timer needs it.
  bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
  bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

#ifdef __cplusplus
}
#endif
