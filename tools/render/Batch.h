#pragma once
// Several inputs rendered into one folder under their own names, each in a process of its own
// so that one file's failure, or crash, touches no other. Up to options.jobs run at once.

#include "tools/render/RenderOptions.h"

#include <cstdio>

// Messages of each file go to err as its render ends, each naming the file; a failed file gets
// one error line. Returns kExitFailed when any file failed.
int RunBatch(const RenderOptions& options, FILE* err);
