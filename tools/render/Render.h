#pragma once
// What quillmoor-render does with its command line: loads the plug-in, applies the state, the
// parametric file, the --set values and the automatic preamp in that order, then writes the
// state, the list and the rendered audio that were asked for.

#include "tools/render/RenderOptions.h"

#include <cstdio>

// Warnings and the one-line error go to err, --list to out. Returns the exit status: 0 done,
// 1 when anything failed, in which case no output file was created or changed.
int RunRender(const RenderOptions& options, FILE* out, FILE* err);
