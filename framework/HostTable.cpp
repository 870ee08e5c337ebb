/*
 * Maps a host's name to its number by lowering the name and searching it for each table entry in
 * turn.
 */
#include "framework/HostTable.h"

#include <cstring>

const HostTableRow HostTable[21] = {
    {3, "cubase"},      {1, "reaper"},    {4, "nuendo"},   {5, "cakewalk"},    {7, "fruity"},
    {9, "live"},        {12, "melodyne"}, {14, "aulab"},   {15, "forte"},      {16, "chainer"},
    {17, "audition"},   {21, "logic"},    {22, "digital"}, {23, "audiomulch"}, {24, "presonus"},
    {26, "garageband"}, {27, "ardour"},   {28, "bitwig"},  {29, "audacity"},   {2, "pro tools"},
    {32, "wavelab"},
};

int LookUpHost(const char* name) {
  if (!name)
    return kHostUnknown;
  char lowered[256];
  int len = 0;
  for (; name[len] != '\0'; ++len) {
    // Reached only when a 256th character exists; 255 characters still fit with the terminator.
    if (len == int(sizeof lowered) - 1)
      return kHostUnknown;
    const char c = name[len];
    lowered[len] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  lowered[len] = '\0';
  for (const HostTableRow& row : HostTable) {
    // A substring is enough: "Bitwig Studio" is lowered, contains "bitwig" and gives 28.
    if (std::strstr(lowered, row.mName))
      return row.mHost;
  }
  return kHostUnknown;
}
