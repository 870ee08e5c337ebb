/*
 * Opens a face at a pixel size and turns its glyphs into coverage images that are kept for the
 * font's life. CreateSystemFont checks the request, opens the face and sets the size before the
 * constructor reads the scaled metrics. Glyph looks in the table first and calls Render on a miss.
 * One mutex covers the face and the table, because loading a glyph overwrites the face's single
 * glyph slot.
 */
#include "platform/linux/SystemFont.h"

#include FT_OUTLINE_H

#include <utility>

namespace {

// Unhinted outlines only: hinting engines and embedded bitmaps differ between FreeType builds.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// The slant of synthesised italics, tan(12°) in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

// Halves round up: 95 gives 1 and 96 gives 2.
long Round26Dot6(FT_Pos value) {
  return (value + 32) >> 6;
}

} // namespace

SystemFont::SystemFont(OpenedFace face, bool antialiased)
    : mFace(std::move(face)), mAntialiased(antialiased) {
  // The scale is valid only once a pixel size has been set on the face.
  FT_Face ft = mFace.Face();
  const FT_Fixed yScale = ft->size->metrics.y_scale;
  const FT_Pos ascent = FT_MulFix(ft->ascender, yScale);
  // FreeType's descender is negative below the baseline; the sign is turned so that it adds to the
  // ascent.
  const FT_Pos descent = -FT_MulFix(ft->descender, yScale);
  mAscent = static_cast<int>(Round26Dot6(ascent));
  mLineHeight = static_cast<int>(Round26Dot6(ascent + descent));
  // The strength FreeType's own emboldening uses: a 24th of the em.
  mEmboldenStrength = FT_MulFix(ft->units_per_EM, yScale) / 24;
}

const char* SystemFont::GetFamilyName() const {
  const char* family = mFace.Face()->family_name;
  return family ? family : "";
}

unsigned SystemFont::GlyphIndex(uint32_t codepoint) {
  std::lock_guard<std::mutex> lock(mMutex);
  return FT_Get_Char_Index(mFace.Face(), codepoint);
}

int32_t SystemFont::Kerning(unsigned left, unsigned right) {
  std::lock_guard<std::mutex> lock(mMutex);
  FT_Face face = mFace.Face();
  FT_Vector delta{0, 0};
  if (!FT_HAS_KERNING(face) || FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &delta) != 0)
    return 0;
  return static_cast<int32_t>(delta.x);
}

const GlyphImage& SystemFont::Glyph(unsigned index, int phase) {
  std::lock_guard<std::mutex> lock(mMutex);
  // The phase is below 64 and fits the low eight bits: glyph 5 at phase 32 has key 1312.
  const uint64_t key = (uint64_t(index) << 8) | unsigned(phase);
  auto found = mGlyphs.find(key);
  if (found != mGlyphs.end())
    return found->second;
  // The entry is made before rendering, so a glyph that fails is cached as well and not tried
  // again. References into an unordered_map survive later insertions, which lets callers keep the
  // returned image.
  GlyphImage& image = mGlyphs[key];
  Render(index, phase, &image);
  return image;
}

// A glyph that fails to load or render stays an empty image: the text goes on without it.
void SystemFont::Render(unsigned index, int phase, GlyphImage* image) {
  FT_Face face = mFace.Face();
  if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
    return;
  FT_GlyphSlot slot = face->glyph;
  // From 16.16 to 26.6: 10.5 pixels are 688128, and shifted by 10 they are 672. It is set before
  // the early returns, so a glyph without an image still moves the pen.
  image->advance = static_cast<int32_t>(slot->linearHoriAdvance >> 10);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
    return;
  FT_Outline* outline = &slot->outline;
  if (mFace.Oblique()) {
    FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  if (mFace.Embolden()) {
    FT_Outline_Embolden(outline, mEmboldenStrength);
    image->advance += static_cast<int32_t>(mEmboldenStrength);
  }
  // The shift comes before rasterising, so the phase shows in the edge coverage.
  FT_Outline_Translate(outline, phase, 0);
  if (FT_Render_Glyph(slot, mAntialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return;

  const FT_Bitmap& bitmap = slot->bitmap;
  image->left = slot->bitmap_left;
  image->top = slot->bitmap_top;
  image->width = static_cast<int>(bitmap.width);
  image->height = static_cast<int>(bitmap.rows);
  image->coverage.resize(size_t(image->width) * size_t(image->height));
  // Rendered outlines always flow downwards: a positive pitch from the top row.
  for (int y = 0; y < image->height; ++y) {
    const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
    uint8_t* out = image->coverage.data() + size_t(y) * size_t(image->width);
    // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: column 10 is bit 5
    // of byte 1. Set bits become 255, so both modes blend alike.
    for (int x = 0; x < image->width; ++x)
      out[x] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                       : row[x];
  }
}

SystemFont* CreateSystemFont(const SystemFontRequest& request) {
  if (request.escapement != 0 || request.orientation != 0 || request.underline ||
      request.strikeOut || request.height < 1 || request.width < 0)
    return nullptr;
  OpenedFace face;
  if (!OpenFace(request.face, request.weight >= 600, request.italic, &face))
    return nullptr;
  // A width of 0 tells FreeType to use the height for both.
  if (FT_Set_Pixel_Sizes(face.Face(), FT_UInt(request.width), FT_UInt(request.height)) != 0)
    return nullptr;
  return new SystemFont(std::move(face), request.quality != kFontQualityNonAntialiased);
}
