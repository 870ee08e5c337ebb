#pragma once
// The system font layer: fonts made from a desktop-style request (height, weight, italic,
// quality, face) and their glyphs as coverage images. Glyphs are loaded unhinted from outlines
// only, so that text looks the same on every machine with the same fonts installed.

#include "platform/linux/FontRegistry.h"
#include "raster/RasterFont.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

struct GlyphImage {
  int left = 0; // columns from the pen position to the image's first column
  int top = 0;  // rows from the baseline up to the image's first row
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage; // width × height, rows top first, 0 to 255
  int32_t advance = 0;           // 26.6 pixels
};

// All members may be called from any thread.
class SystemFont {
public:
  // Phases of the pen position within a pixel for which glyphs are rendered, in 26.6 units.
  static constexpr int kPhaseStep = 16;

  // Ascent + descent of the face at its pixel size, as desktop text engines measure a line;
  // rounded as a whole so that the core's one height correction lands within a pixel.
  int GetLineHeight() const { return mLineHeight; }
  int GetAscent() const { return mAscent; }
  bool IsAntialiased() const { return mAntialiased; }
  const char* GetFamilyName() const;

  unsigned GlyphIndex(uint32_t codepoint);
  int32_t Kerning(unsigned left, unsigned right); // 26.6 pixels
  // The glyph drawn with its origin phase / 64 pixels right of a pixel boundary; phase is a
  // multiple of kPhaseStep below 64. The image stays valid for the font's life.
  const GlyphImage& Glyph(unsigned index, int phase);

private:
  SystemFont(OpenedFace face, bool antialiased);
  void Render(unsigned index, int phase, GlyphImage* image);

  friend SystemFont* CreateSystemFont(const SystemFontRequest& request);

  OpenedFace mFace;
  std::mutex mMutex; // the face and the glyph table
  std::unordered_map<uint64_t, GlyphImage> mGlyphs;
  int mAscent = 0;
  int mLineHeight = 0;
  long mEmboldenStrength = 0;
  bool mAntialiased = true;
};

// Null when no face can be opened or the request asks for what is not supported: rotated text
// (escapement, orientation), underline and strike-out have no caller and are refused rather than
// drawn wrongly.
SystemFont* CreateSystemFont(const SystemFontRequest& request);
