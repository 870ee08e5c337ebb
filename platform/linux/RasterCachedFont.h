#pragma once
// The raster kit's cached font over a system font: lines of UTF-8 text laid out with the face's
// advances and kerning at quarter-pixel positions, the glyphs' coverage blended into the bitmap.

#include "platform/linux/SystemFont.h"
#include "raster/RasterFont.h"

// SetFont flags. The graphics core hands fonts over with both (0x600).
constexpr int kRasterFontOwnsFont = 0x200;   // the cached font deletes the system font
constexpr int kRasterFontSystemText = 0x400; // drawn by the system font layer, the only renderer

class RasterCachedFont final : public RasterFont {
public:
  RasterCachedFont() = default;
  ~RasterCachedFont() override;
  RasterCachedFont(const RasterCachedFont&) = delete;
  RasterCachedFont& operator=(const RasterCachedFont&) = delete;

  // Replaces the system font (deleting an owned previous one). Main thread.
  void SetFont(SystemFont* font, int flags);

  // Main thread.
  void SetTextColor(uint32_t colour) override { mColour = colour; }
  // 0 while there is no system font. Main thread.
  int GetLineHeight() const override;
  // Lines break at '\n' and, with kRasterTextWrap, at the rectangle's width; other control
  // characters draw nothing. Without kRasterTextNoClip the
  // glyphs are clipped to rect, and always to dest. Returns the lines drawn times the line
  // height (0 without a system font). Main thread.
  int DrawText(RasterBitmap* dest, const char* text, int length, const RasterRect& rect,
               int format) override;

  // The advance width of one line of text (length bytes, or up to its NUL when -1) in pixels,
  // rounded up; 0 without a system font. Main thread.
  int MeasureText(const char* text, int length) const;

private:
  void ReleaseFont();

  SystemFont* mFont = nullptr;
  bool mOwnsFont = false;
  uint32_t mColour = 0xFF000000;
};
