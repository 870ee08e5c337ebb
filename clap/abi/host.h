// CLAP 1.1.10: the host as the plug-in sees it.
#pragma once

#include "clap/abi/version.h"

#ifdef __cplusplus
extern "C" {
#endif

// Gives a plug-in its way back to the host: identity strings, extension lookup, and requests the
// host acts on later. Every callback takes this same struct, whose host_data leads to the host's
// own object.
typedef struct clap_host {
  clap_version_t clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
  void (*request_restart)(const struct clap_host* host);
  void (*request_process)(const struct clap_host* host);
  void (*request_callback)(const struct clap_host* host);
} clap_host_t;

#ifdef __cplusplus
}
#endif
