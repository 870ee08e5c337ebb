#include "framework/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>

void DebugLog(const char* format, ...) {
#ifdef NDEBUG
  (void)format;
#else
  char line[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  syslog(LOG_DEBUG, "%s", line);
#endif
}
