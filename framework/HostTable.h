#pragma once
// Which host application runs the plug-in, as a small number derived from the host's name.
// 0 is a host that is not in the table; -1 (kHostUnset) means no host has been set yet.

#include <cstdint>

enum { kHostUnset = -1, kHostUnknown = 0 };

struct HostTableRow {
  uint8_t mHost;
  char mName[11];
};

// Searched in order; the first row whose name occurs in the lowered host name wins.
extern const HostTableRow HostTable[21];

// Any thread; no allocation.
int LookUpHost(const char* name);
