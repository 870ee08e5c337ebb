#pragma once
// The cached font that the graphics core draws text with. The font layer implements it
// (RasterCachedFont); the core owns none of them (its font cache does). Main thread only.

#include "raster/RasterBitmap.h"

#include <cstdint>

// DrawText format flags: one alignment code, ORed with the others.
constexpr int kRasterTextLeft = 0;
constexpr int kRasterTextCentre = 1;
constexpr int kRasterTextRight = 2;
constexpr int kRasterTextAlignMask = 3;
// Text may run past the rectangle instead of being clipped to it (never past the bitmap).
constexpr int kRasterTextNoClip = 0x100;
// Lines wider than the rectangle break before the character that would cross its right edge,
// after the line's last '/' or space when there is one.
constexpr int kRasterTextWrap = 0x200;
// Weight the glyphs by the text colour's own alpha; without it the colour is drawn opaque.
constexpr int kRasterTextUseColourAlpha = 0x40000000;

class RasterFont {
public:
  virtual ~RasterFont() = default;

  // Main thread. colour: 0xAARRGGBB.
  virtual void SetTextColor(uint32_t colour) = 0;
  // Main thread. Pixels from one line's top to the next.
  virtual int GetLineHeight() const = 0;
  // Main thread. Draws text (length bytes of UTF-8, or up to its NUL when length is -1) into dest
  // within rect, aligned horizontally by the format's alignment code, from the rectangle's top.
  // Returns the height drawn in pixels.
  virtual int DrawText(RasterBitmap* dest, const char* text, int length, const RasterRect& rect,
                       int format) = 0;
};
