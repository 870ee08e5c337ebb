#pragma once
// Golden images of renderings, in tests/data/graphics. QUILLMOOR_UPDATE_GOLDEN=1 rewrites them; a
// mismatch leaves the rendering and a difference image in the test output folder.

#include "raster/RasterBitmap.h"

// Anti-aliasing may move with the font engine's version: a pixel counts as different when a
// channel is off by more than 24, and 0.2 % of such pixels are allowed.
void ExpectMatchesGolden(const RasterBitmap& rendered, const char* name);
