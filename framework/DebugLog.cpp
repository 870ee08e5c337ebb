/*
 * Formats each diagnostic on the caller's stack and queues it, leaving the syslog call to
 * DrainDebugLog; with NDEBUG defined both functions do nothing.
 */
#include "framework/DebugLog.h"

#ifndef NDEBUG
#include "framework/DebugLogQueue.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>

namespace {

constexpr int kLineBytes = 128;
// Built when the library loads, before any thread can log.
DebugLogQueue<64, kLineBytes> gLines;

} // namespace

void DebugLog(const char* format, ...) {
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gLines.Push(line);
}

void DrainDebugLog() {
  char line[kLineBytes];
  while (gLines.Pop(line))
    syslog(LOG_DEBUG, "%s", line);
  // Taking the count also resets it, so a dropped line is reported only once.
  if (const uint32_t dropped = gLines.TakeDropped())
    syslog(LOG_DEBUG, "%u diagnostic lines dropped", dropped);
}

#else

void DebugLog(const char*, ...) {}

void DrainDebugLog() {}

#endif
