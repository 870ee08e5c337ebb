// CLAP 1.1.10: the "clap.note-ports" extension.
#pragma once

#include "clap/abi/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Lists a plugin's note ports and the event dialects that each one understands, so that host and
// plugin can agree on one.
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// Single bits, so that a mask can hold several: CLAP with MIDI is 1 | 2 = 3.
enum clap_note_dialect {
  CLAP_NOTE_DIALECT_CLAP = 1 << 0,
  CLAP_NOTE_DIALECT_MIDI = 1 << 1,
  CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
  CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

typedef struct clap_note_port_info {
  clap_id id;
  uint32_t supported_dialects;
  // Exactly one bit, out of those in supported_dialects.
  uint32_t preferred_dialect;
  char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports {
  uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
  bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
              clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

typedef struct clap_host_note_ports {
  uint32_t (*supported_dialects)(const clap_host_t* host);
  void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_note_ports_t;

#ifdef __cplusplus
}
#endif
