#pragma once
// Reads a headphone measurement (one frequency and level per line, "," or tab between them) and
// resamples it onto the graph's frequency grid. Main thread, no lock held: it opens and reads a
// file, and allocates.

#include <string>

// Appends the file's bytes to contents. Only regular files are read: opening with O_NONBLOCK and
// checking the type on the open descriptor refuses a FIFO, a device or a directory without ever
// waiting on it. False for those, a missing or unreadable file and the empty path.
bool ReadRegularFile(const char* path, std::string* contents);

// Rewrites all nPoints values. A missing, unreadable or empty file, a path that names no regular
// file (a directory, a FIFO, a device) and the empty path give the flat response (all 0.0) at once;
// so does a file too large for the memory it needs. Never throws.
void ReadFreqResponse(const char* path, bool tabSeparator, double* values, int nPoints);
