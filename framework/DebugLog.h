#pragma once
// printf-style diagnostics: one line of at most 127 characters to syslog at LOG_DEBUG in debug
// builds. Release builds write nothing, so a host's journal is never flooded. Takes no lock and
// may be called from any thread; it never allocates.

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
