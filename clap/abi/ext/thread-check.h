// CLAP 1.1.10: the "clap.thread-check" extension.
#pragma once

#include "clap/abi/host.h"

#ifdef __cplusplus
extern "C" {
#endif

// Lets a plug-in ask the host whether the calling thread counts as the main thread or an audio
// thread.
static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check {
  bool (*is_main_thread)(const clap_host_t* host);
  bool (*is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;

#ifdef __cplusplus
}
#endif
