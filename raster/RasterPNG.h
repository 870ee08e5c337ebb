#pragma once
// PNG decoding and encoding. Decoded pixels are non-premultiplied 0xAARRGGBB, every colour type
// and bit depth reduced to 8 bits per channel (16-bit samples rounded, grey expanded, palettes
// and tRNS expanded to alpha, interlacing resolved).

#include "raster/RasterBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A new bitmap (the caller owns it), or null when the data is not a complete, intact PNG, when
// its size exceeds kRasterMaxSide or kRasterMaxPixels, or when memory runs out. Reads nothing
// past data + size.
RasterMemBitmap* RasterLoadPNG(const void* data, size_t size);

// Encodes bmp as 8-bit RGBA, not interlaced. False (out cleared) for a 0 by 0 bitmap or an error.
bool RasterEncodePNG(const RasterBitmap& bmp, std::vector<uint8_t>* out);

// RasterEncodePNG into a file, replaced if it exists. False when encoding or writing fails.
bool RasterWritePNG(const RasterBitmap& bmp, const char* path);
