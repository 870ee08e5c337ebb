// CLAP 1.1.10: the "clap.note-name" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

// A port, key or channel of -1 applies the name to all of them.
typedef struct clap_note_name {
  char name[CLAP_NAME_SIZE];
  int16_t port;
  int16_t key;
  int16_t channel;
} clap_note_name_t;

// Valid indices run from 0 to count() - 1, and get fills storage owned by the caller.
typedef struct clap_plugin_note_name {
  uint32_t (*count)(const clap_plugin_t* plugin);
  bool (*get)(const clap_plugin_t* plugin, uint32_t index, clap_note_name_t* note_name);
} clap_plugin_note_name_t;

typedef struct clap_host_note_name {
  void (*changed)(const clap_host_t* host);
} clap_host_note_name_t;

#ifdef __cplusplus
}
#endif
