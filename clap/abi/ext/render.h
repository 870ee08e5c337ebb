// CLAP 1.1.10: the "clap.render" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Lets a host ask whether a plug-in must run in hard real time, and switch it between live and
// offline rendering, through one table of callbacks.
static const char CLAP_EXT_RENDER[] = "clap.render";

enum {
  CLAP_RENDER_REALTIME = 0,
  CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
  bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
  bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

#ifdef __cplusplus
}
#endif
