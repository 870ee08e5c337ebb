// CLAP 1.1.10: byte streams for state.
#pragma once

#include "clap/abi/version.h"

#ifdef __cplusplus
extern "C" {
#endif

// read returns the bytes read, 0 at the end, -1 on error; it may deliver fewer than asked.
typedef struct clap_istream {
  void* ctx;
  int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

// write returns the bytes taken, -1 on error; it may take fewer than offered.
typedef struct clap_ostream {
  void* ctx;
  int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

#ifdef __cplusplus
}
#endif
