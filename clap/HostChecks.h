// The one place where what a host hands over is judged. Every check answers whether the input may
// be used (or repairs it where a safe repair exists) and, when the host offers "clap.log", tells it
// what was wrong: CLAP_LOG_HOST_MISBEHAVING with the function's name and the bad value. Host input
// never reaches an assertion.
#pragma once

#include "clap/abi/clap.h"

#include <cstdint>

class HostChecks {
public:
  explicit HostChecks(const clap_host* host) : mHost(host) {}

  // Main thread, from init: looks up the host's "clap.log" and "clap.thread-check" once.
  void Connect();

  // Any thread: the host's answer, or true from a host that cannot tell (CLAP's callers are
  // then trusted to call main-thread functions where they belong).
  bool OnMainThread() const;

  // All checks: any thread, no lock needed (they read only what Connect stored).
  // An id or index below count.
  bool Index(const char* function, uint64_t index, uint64_t count) const;
  // A normalised value: non-finite refused, outside 0..1 clamped into it.
  bool Normalized(const char* function, double* value) const;
  // A pointer (data or function) the host must have filled in.
  template <class T> bool NotNull(const char* function, T* pointer, const char* what) const {
    if (pointer)
      return true;
    Missing(function, what);
    return false;
  }
  // A finite sample rate above zero.
  bool SampleRate(const char* function, double sampleRate) const;
  // A largest block of 1 to bound frames.
  bool MaxFrames(const char* function, uint32_t maxFrames, uint32_t bound) const;
  // An event whose header says it is at least as large as its type's record.
  bool EventSize(const char* function, const clap_event_header* header, uint32_t needed) const;
  // A stream result: not an error, at most what was asked.
  bool StreamResult(const char* function, int64_t result, uint64_t asked) const;

  // Any thread: logs a host fault in printf form, when the host listens.
  void Misbehaving(const char* function, const char* format, ...) const
      __attribute__((format(printf, 3, 4)));

  // Any thread: passes a message of the plug-in's own on, when the host listens.
  void Tell(clap_log_severity severity, const char* message) const;

private:
  void Missing(const char* function, const char* what) const;

  const clap_host* mHost;
  const clap_host_log* mLog = nullptr;
  const clap_host_thread_check* mThreadCheck = nullptr;
};
