/*
 * Renders text with FreeType: a string is measured, laid out as one coverage bitmap per glyph,
 * merged into a single mask and composited onto the canvas, with an optional blurred halo beneath.
 * LoadTypefaces must have succeeded first, because the drawing functions use the style's face
 * without a null check. Each face is shared and carries its current size and transform, so every
 * routine sizes it before use and layout resets the transform; two threads must not use one face
 * together. Measuring and layout add the same kerning, advances and tracking, which keeps
 * alignment exact.
 */
#include "img/artwork/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace {

struct Library {
  // Stays null if FreeType cannot start; Open tests for that in place of the call's result.
  FT_Library library = nullptr;
  Library() { FT_Init_FreeType(&library); }
  ~Library() { FT_Done_FreeType(library); }
};

struct GlyphCoverage {
  int left, top, width, height; // canvas pixels
  std::vector<float> coverage;  // 0..1, rows top first
};

} // namespace

class Typeface {
public:
  // Takes over the face and releases it in the destructor. Copying is disabled because two owners
  // would release it twice.
  Typeface(std::shared_ptr<Library> library, FT_Face face)
      : mLibrary(std::move(library)), mFace(face) {}
  // Runs before mLibrary is let go, so the face is released while its library still exists.
  ~Typeface() { FT_Done_Face(mFace); }
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  FT_Face Sized(float size) const {
    // At 72 dpi a point is a pixel, so size is in pixels; FreeType wants it in 64ths, so 28 is
    // passed as 1792. Although const, this changes the face for everyone using it.
    FT_Set_Char_Size(mFace, 0, FT_F26Dot6(std::lround(size * 64.0f)), 72, 72);
    return mFace;
  }

private:
  std::shared_ptr<Library> mLibrary; // outlives the face
  FT_Face mFace;
};

namespace {

Typefaces gFonts;

std::shared_ptr<Typeface> Open(const std::shared_ptr<Library>& library, const char* path) {
  FT_Face face = nullptr;
  if (!library->library || FT_New_Face(library->library, path, 0, &face) != 0 ||
      !FT_IS_SCALABLE(face)) {
    // A font that opened but has no scalable outlines still has to be released here.
    if (face)
      FT_Done_Face(face);
    std::fprintf(stderr, "quillmoor-artwork: cannot read the font %s\n", path);
    return nullptr;
  }
  return std::make_shared<Typeface>(library, face);
}

// Without hinting, advances scale evenly with size; embedded bitmaps are refused because the
// rotation in Layout works on outlines.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Unhinted advance of a glyph in pixels, with the face already sized.
float Advance(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
    return 0.0f;
  // linearHoriAdvance is in 65536ths of a pixel. Loading replaces the face's glyph slot, so this
  // must be called before a glyph is rendered, not between rendering and reading it.
  return float(face->glyph->linearHoriAdvance) / 65536.0f;
}

float Kerning(FT_Face face, FT_UInt left, FT_UInt right) {
  FT_Vector kern{0, 0};
  // Index 0 stands for the start of the text and for a character the font lacks; neither is
  // kerned.
  if (left && FT_HAS_KERNING(face))
    FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &kern);
  return float(kern.x) / 64.0f;
}

// The glyphs of text with its baseline starting at (x, y), running along the unit vector
// (dx, dy) of canvas coordinates.
std::vector<GlyphCoverage> Layout(const std::string& text, const TextStyle& style, float x, float y,
                                  float dx, float dy) {
  FT_Face face = style.face->Sized(style.size);
  // FreeType's y axis points up.
  FT_Matrix matrix{FT_Fixed(std::lround(dx * 65536.0f)), FT_Fixed(std::lround(dy * 65536.0f)),
                   FT_Fixed(std::lround(-dy * 65536.0f)), FT_Fixed(std::lround(dx * 65536.0f))};
  std::vector<GlyphCoverage> glyphs;
  FT_UInt previous = 0;
  // Each byte is looked up as one character code, so a multi-byte UTF-8 character would come out
  // as several glyphs.
  for (const unsigned char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    const float kern = Kerning(face, previous, index);
    x += dx * kern;
    y += dy * kern;
    const float advance = Advance(face, index) + style.tracking * style.size;
    // Splits the pen into a whole pixel and a fraction that FreeType renders into the glyph, which
    // keeps spacing even. A pen at (10.25, 20.5) gives the pixel (10, 20) and delta (16, -32) in
    // 64ths, y being negative as it points up there.
    const float ix = std::floor(x), iy = std::floor(y);
    FT_Vector delta{FT_Pos(std::lround((x - ix) * 64.0f)), FT_Pos(std::lround((iy - y) * 64.0f))};
    FT_Set_Transform(face, &matrix, &delta);
    if (FT_Load_Glyph(face, index, kLoadFlags | FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      GlyphCoverage g{int(ix) + face->glyph->bitmap_left,
                      int(iy) - face->glyph->bitmap_top,
                      int(bitmap.width),
                      int(bitmap.rows),
                      {}};
      g.coverage.resize(size_t(g.width) * g.height);
      // Rows are pitch bytes apart, which can be more than the width, so they are copied by
      // position. A space has no pixels and adds an empty entry.
      for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
          g.coverage[size_t(row) * g.width + col] =
              float(bitmap.buffer[row * bitmap.pitch + col]) / 255.0f;
      glyphs.push_back(std::move(g));
    }
    // Must be undone before the next glyph and for later callers, whose measurements would
    // otherwise come from rotated outlines.
    FT_Set_Transform(face, nullptr, nullptr);
    x += dx * advance;
    y += dy * advance;
    previous = index;
  }
  return glyphs;
}

// One pass of a box blur of radius r along rows (step 1) or columns (step width).
void BoxBlur(std::vector<float>& values, int width, int height, int r, bool rows) {
  // The averages overwrite values, so the sums have to read from an untouched copy.
  const std::vector<float> source = values;
  const int count = rows ? width : height, lines = rows ? height : width;
  for (int line = 0; line < lines; ++line) {
    const auto at = [&](int k) -> float {
      if (k < 0 || k >= count)
        return 0.0f;
      return rows ? source[size_t(line) * width + k] : source[size_t(k) * width + line];
    };
    float sum = 0.0f;
    for (int k = -r; k <= r; ++k)
      sum += at(k);
    for (int k = 0; k < count; ++k) {
      (rows ? values[size_t(line) * width + k] : values[size_t(k) * width + line]) =
          sum / float(2 * r + 1);
      // Slides the window instead of summing it anew, so the cost does not grow with r. With r =
      // 1, going from k = 0 to 1 adds cell 2 and drops cell -1, which counts as 0 outside the
      // line.
      sum += at(k + r + 1) - at(k - r);
    }
  }
}

void Paint(Canvas& canvas, const std::vector<GlyphCoverage>& glyphs, const Colour& colour,
           float glowRadius, float glowStrength) {
  if (glyphs.empty())
    return;
  // Room for the halo to spread beyond the ink before the blur meets the mask's edge.
  const int margin = int(std::ceil(glowRadius)) + 1;
  int left = glyphs[0].left, top = glyphs[0].top, right = left, bottom = top;
  for (const GlyphCoverage& g : glyphs) {
    left = std::min(left, g.left);
    top = std::min(top, g.top);
    right = std::max(right, g.left + g.width);
    bottom = std::max(bottom, g.top + g.height);
  }
  left -= margin;
  top -= margin;
  const int width = right + margin - left, height = bottom + margin - top;
  std::vector<float> mask(size_t(width) * height, 0.0f);
  for (const GlyphCoverage& g : glyphs)
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        float& m = mask[size_t(g.top - top + row) * width + (g.left - left + col)];
        // Overlapping glyphs add up to full coverage at most, so a translucent colour is not laid
        // twice where they touch.
        m = std::min(1.0f, m + g.coverage[size_t(row) * g.width + col]);
      }
  if (glowRadius > 0.0f) {
    std::vector<float> glow = mask;
    // Three box passes come close to a Gaussian blur. A radius of 28 gives r = 9, so ink spreads
    // 27 pixels, inside the margin of 29. The halo is painted before the mask so that the letters
    // stay crisp on top.
    const int r = std::max(1, int(std::lround(glowRadius / 3.0f)));
    for (int pass = 0; pass < 3; ++pass) {
      BoxBlur(glow, width, height, r, true);
      BoxBlur(glow, width, height, r, false);
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        canvas.Over(left + x, top + y, colour, glowStrength * glow[size_t(y) * width + x]);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (const float m = mask[size_t(y) * width + x]; m > 0.0f)
        canvas.Over(left + x, top + y, colour, m);
}

} // namespace

bool LoadTypefaces(const char* plainPath, const char* displayPath) {
  const auto library = std::make_shared<Library>();
  // Both fonts are tried even if the first fails, so each unreadable one is reported. The faces
  // keep the library alive after this function returns.
  gFonts.plain = Open(library, plainPath);
  gFonts.display = Open(library, displayPath);
  return gFonts.plain && gFonts.display;
}

const Typefaces& Fonts() {
  return gFonts;
}

std::string Capitals(const std::string& text) {
  std::string upper = text;
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z')
      ch = char(ch - 'a' + 'A');
  return upper;
}

float TextWidth(const std::string& text, const TextStyle& style) {
  FT_Face face = style.face->Sized(style.size);
  float width = 0.0f;
  FT_UInt previous = 0;
  for (const unsigned char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    width += Kerning(face, previous, index) + Advance(face, index);
    previous = index;
  }
  // Tracking lies between characters only: five at size 28 with tracking 0.12 add 4 x 3.36 = 13.44
  // pixels. The test also keeps size() - 1 from wrapping round on empty text.
  if (!text.empty())
    width += style.tracking * style.size * float(text.size() - 1);
  return width;
}

// Measured on the letter H, with 70% of the size as an estimate if it cannot be loaded.
float CapHeight(const TextStyle& style) {
  FT_Face face = style.face->Sized(style.size);
  if (FT_Load_Char(face, 'H', kLoadFlags) != 0)
    return style.size * 0.7f;
  return float(face->glyph->metrics.horiBearingY) / 64.0f;
}

void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour, float glowRadius, float glowStrength) {
  const float width = TextWidth(text, style);
  const float left = align == TextAlign::kLeft     ? x
                     : align == TextAlign::kCentre ? x - width * 0.5f
                                                   : x - width;
  // y is the top of the capitals while Layout wants the baseline, hence the added cap height.
  Paint(canvas, Layout(text, style, left, y + CapHeight(style), 1.0f, 0.0f), colour, glowRadius,
        glowStrength);
}

void DrawUpwardText(Canvas& canvas, const std::string& text, float cx, float cy,
                    const TextStyle& style, const Colour& colour) {
  const float width = TextWidth(text, style);
  // Centres the text on (cx, cy): it starts half its width below and runs up, with the baseline
  // half a cap height to the right. A width of 100 and capitals of 20 around (50, 200) start at
  // (60, 250) and end at y = 150.
  Paint(canvas, Layout(text, style, cx + CapHeight(style) * 0.5f, cy + width * 0.5f, 0.0f, -1.0f),
        colour, 0.0f, 0.0f);
}
