#pragma once
// Drawing operations of the raster kit. Every operation clips to the destination bitmap (and a
// blit also to its source): nothing is ever written outside it, whatever the coordinates. A null
// bitmap draws nothing.
//
// Weights. alpha is clamped to 0..1 (NaN counts as 0) and becomes a = round(alpha x 255).
// The blend mode decides how a pixel's weight w (0..255) is found:
//   kRasterBlendCopy  (0):       w = a. The source's (or the colour's) alpha byte is not a
//                                weight; all four channels mix, so alpha 1.0 copies exactly.
//   kRasterBlendAlpha (0x10000): w = round(a x sourceAlpha / 255), sourceAlpha being the source
//                                pixel's (blits) or the colour's (primitives) alpha byte. The
//                                colour channels mix; the destination alpha becomes
//                                w + dstA x (255 - w) / 255 ("over"), so an opaque
//                                destination stays opaque.
// Bits of mode other than 0x10000 are ignored.
// Anti-aliased primitives scale w by the pixel's coverage c (0..1): w = round(w x c).
// Mixing, per channel:  out = round((src x w + dst x (255 - w)) / 255). The division by 255 has
// no halves, so rounding to nearest is exact; w = 255 gives src and w = 0 leaves dst unchanged.
//
// Primitive coordinates are pixels, a pixel's centre at its integer coordinates.
// The operations keep no state: any thread may draw into a bitmap that no other thread touches.

#include "raster/RasterBitmap.h"

constexpr int kRasterBlendCopy = 0;
constexpr int kRasterBlendAlpha = 0x10000;

// Copies the rectangle (srcX, srcY, width, height) of src to (dstX, dstY) of dst, mixed as above.
// Parts of the rectangle outside src or dst are skipped; the rest keeps its place.
// Plain copy: alpha 1.0 and kRasterBlendCopy. dst and src must not overlap.
void RasterBlit(RasterBitmap* dst, const RasterBitmap* src, int dstX, int dstY, int srcX, int srcY,
                int width, int height, float alpha, int mode);

// Fills (x, y, width, height) with colour.
void RasterFillRect(RasterBitmap* dst, int x, int y, int width, int height, uint32_t colour,
                    float alpha, int mode);

// Sets every pixel of dst to colour, unmixed.
void RasterClear(RasterBitmap* dst, uint32_t colour);

// Line from (x1, y1) to (x2, y2), both ends included, one pixel per step of the longer axis.
// Aliased: the nearest pixel of the shorter axis (halves round down). Anti-aliased (Wu): the
// two pixels straddling the line share the step's weight, coverages summing to 1.
void RasterLine(RasterBitmap* dst, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                int mode, bool antiAlias);

// Filled circle of radius r around (cx, cy). Aliased: the pixels whose centre lies within r.
// Anti-aliased: coverage clamp(r + 0.5 - d, 0, 1) for a pixel centre at distance d.
void RasterFillCircle(RasterBitmap* dst, float cx, float cy, float r, uint32_t colour, float alpha,
                      int mode, bool antiAlias);
