#pragma once
// The fonts of the graphics core: the request it hands the font layer (the font creation values)
// and the cached font it draws text with, which the font layer implements (RasterCachedFont). The
// core owns none of them (its font cache does). Main thread only.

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

// Quality codes of a font request.
constexpr int kFontQualityDefault = 0;
constexpr int kFontQualityNonAntialiased = 3;
constexpr int kFontQualityAntialiased = 4;

// The font creation values, desktop-style. Character set, precisions and pitch-and-family are
// accepted and have no meaning on this system.
struct SystemFontRequest {
  int height = 0; // em height in pixels
  int width = 0;  // em width in pixels; 0 keeps the face's proportions
  int escapement = 0;
  int orientation = 0;
  int weight = 400; // 600 and above ask for bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = kFontQualityDefault;
  int pitchAndFamily = 0;
  const char* face = nullptr;
};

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
