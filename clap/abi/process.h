// CLAP 1.1.10: audio buffers and the process call.
#pragma once

#include "clap/abi/events.h"

#ifdef __cplusplus
extern "C" {
#endif

// Carries one block of work: audio buffers, events and transport go in, and a status comes back
// that tells the host whether to keep calling.
typedef struct clap_audio_buffer {
  float** data32;
  double** data64;
  uint32_t channel_count;
  uint32_t latency;
  // One bit per channel: 0b10 hints that the second channel holds a single value throughout the
  // block.
  uint64_t constant_mask;
} clap_audio_buffer_t;

enum {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};
typedef int32_t clap_process_status;

typedef struct clap_process {
  int64_t steady_time;
  uint32_t frames_count;
  // Null when the host offers no transport.
  const clap_event_transport_t* transport;
  const clap_audio_buffer_t* audio_inputs;
  clap_audio_buffer_t* audio_outputs;
  uint32_t audio_inputs_count;
  uint32_t audio_outputs_count;
  const clap_input_events_t* in_events;
  const clap_output_events_t* out_events;
} clap_process_t;

#ifdef __cplusplus
}
#endif
