// CLAP 1.1.10: the exported entry and the plug-in factory.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The host calls init first and uses get_factory only if it succeeded. The untyped result is cast
// according to the id asked for.
typedef struct clap_plugin_entry {
  clap_version_t clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)(void);
  const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// Indices run from 0 to get_plugin_count() - 1. The host pointer must outlive the instance, which
// keeps it.
typedef struct clap_plugin_factory {
  uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
  const clap_plugin_descriptor_t* (*get_plugin_descriptor)(
      const struct clap_plugin_factory* factory, uint32_t index);
  const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory,
                                        const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

#ifdef __cplusplus
}
#endif
