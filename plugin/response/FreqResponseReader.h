#pragma once
// Reads a headphone measurement (one frequency and level per line, "," or tab between them) and
// resamples it onto the graph's frequency grid. Main thread, no lock held: it opens and reads a
// file, and allocates.

// Rewrites all nPoints values. A missing, unreadable or empty file, a path that names no regular
// file (a directory, a FIFO, a device) and the empty path give the flat response (all 0.0) at once;
// so does a file too large for the memory it needs. Never throws.
void ReadFreqResponse(const char* path, bool tabSeparator, double* values, int nPoints);
