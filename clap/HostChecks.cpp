/*
 * Judges values a host passes in and words the complaint when one is bad. Connect has to run first
 * to fetch the host's two extensions; until then the checks still answer but log nothing. Refusals
 * and repairs go through Misbehaving, which formats one line on the stack and hands it to the
 * host's log.
 */
#include "clap/HostChecks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void HostChecks::Connect() {
  mLog = nullptr;
  if (mHost && mHost->get_extension)
    mLog = static_cast<const clap_host_log*>(mHost->get_extension(mHost, CLAP_EXT_LOG));
  // An extension without its function counts as absent, so later code needs to test only the
  // pointer to the table.
  if (mLog && !mLog->log)
    mLog = nullptr;
  mThreadCheck = nullptr;
  if (mHost && mHost->get_extension)
    mThreadCheck = static_cast<const clap_host_thread_check*>(
        mHost->get_extension(mHost, CLAP_EXT_THREAD_CHECK));
  if (mThreadCheck && !mThreadCheck->is_main_thread)
    mThreadCheck = nullptr;
}

bool HostChecks::OnMainThread() const {
  return !mThreadCheck || mThreadCheck->is_main_thread(mHost);
}

void HostChecks::Tell(clap_log_severity severity, const char* message) const {
  if (mLog)
    mLog->log(mHost, severity, message);
}

void HostChecks::Misbehaving(const char* function, const char* format, ...) const {
  if (!mLog)
    return;
  // A stack buffer: this runs on the audio thread too, where nothing may allocate.
  char message[256];
  int n = std::snprintf(message, sizeof message, "%s: ", function);
  // A prefix that failed or did not fit is dropped, which keeps message + n inside the buffer.
  // "render.set: " takes 12 bytes and leaves 244 for the text; vsnprintf cuts what is longer and
  // still ends it with a null.
  if (n < 0 || size_t(n) >= sizeof message)
    n = 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(message + n, sizeof message - size_t(n), format, args);
  va_end(args);
  mLog->log(mHost, CLAP_LOG_HOST_MISBEHAVING, message);
}

bool HostChecks::Index(const char* function, uint64_t index, uint64_t count) const {
  if (index < count)
    return true;
  Misbehaving(function, "unknown id or index %llu (there are %llu)",
              static_cast<unsigned long long>(index), static_cast<unsigned long long>(count));
  return false;
}

bool HostChecks::Normalized(const char* function, double* value) const {
  // Must come before the clamp: NaN fails both range comparisons and would come out of it as 1.0.
  if (!std::isfinite(*value)) {
    Misbehaving(function, "value %f is not a number", *value);
    return false;
  }
  if (*value >= 0.0 && *value <= 1.0)
    return true;
  // Logged before the value is overwritten, so the host reads its own number: 1.5 is reported,
  // then becomes 1.0 and is accepted.
  Misbehaving(function, "value %g outside 0..1, clamped", *value);
  *value = *value < 0.0 ? 0.0 : 1.0;
  return true;
}

void HostChecks::Missing(const char* function, const char* what) const {
  Misbehaving(function, "%s is null", what);
}

bool HostChecks::SampleRate(const char* function, double sampleRate) const {
  if (std::isfinite(sampleRate) && sampleRate > 0.0)
    return true;
  Misbehaving(function, "sample rate %f refused", sampleRate);
  return false;
}

bool HostChecks::MaxFrames(const char* function, uint32_t maxFrames, uint32_t bound) const {
  if (maxFrames >= 1 && maxFrames <= bound)
    return true;
  Misbehaving(function, "largest block of %u frames refused (1 to %u)", maxFrames, bound);
  return false;
}

bool HostChecks::EventSize(const char* function, const clap_event_header* header,
                           uint32_t needed) const {
  if (header->size >= needed)
    return true;
  Misbehaving(function, "event of type %u claims %u bytes, its record needs %u", header->type,
              header->size, needed);
  return false;
}

bool HostChecks::StreamResult(const char* function, int64_t result, uint64_t asked) const {
  // Zero passes, and the caller decides what it means: StateSave fails on it, ReadStateStream
  // takes it as the end. The upper limit keeps their running totals within the buffer.
  if (result >= 0 && uint64_t(result) <= asked)
    return true;
  Misbehaving(function, "stream answered %lld for %llu bytes", static_cast<long long>(result),
              static_cast<unsigned long long>(asked));
  return false;
}
