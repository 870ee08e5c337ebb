#pragma once
// printf-style diagnostics: lines of at most 127 characters for syslog at LOG_DEBUG, in debug
// builds only; release builds write nothing, so a host's journal is never flooded.

// Any thread, the audio thread included: never blocks, allocates or writes; the line waits (or,
// when too many wait, is dropped) until the main thread drains.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Main thread (the binding calls it from its main-thread callbacks): writes the waiting lines
// to syslog.
void DrainDebugLog();
