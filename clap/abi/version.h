// CLAP 1.1.10: version, ids and shared sizes.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Defines the version triple that host and plug-in exchange, the export attribute, and the id and
// fixed-point time types that the other headers build on.
#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 1
#define CLAP_VERSION_REVISION 10

#define CLAP_VERSION_INIT                                                                          \
  { (uint32_t) CLAP_VERSION_MAJOR, (uint32_t)CLAP_VERSION_MINOR, (uint32_t)CLAP_VERSION_REVISION }

#ifdef __cplusplus
// C linkage keeps the name unmangled and default visibility keeps it exported under
// -fvisibility=hidden, so a host can look it up.
#define CLAP_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

typedef struct clap_version {
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
} clap_version_t;

static const clap_version_t CLAP_VERSION = CLAP_VERSION_INIT;

// Every 1.x version is compatible; 0.x were drafts.
static inline bool clap_version_is_compatible(const clap_version_t v) {
  // Minor and revision play no part: 1.0.0 passes, 0.9.0 does not.
  return v.major >= 1;
}

typedef uint32_t clap_id;
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

enum {
  CLAP_NAME_SIZE = 256,
  CLAP_PATH_SIZE = 1024,
};

typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// Times are integers scaled by 2^31, so 1.5 beats is stored as 3221225472.
static const int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

#ifdef __cplusplus
}
#endif
