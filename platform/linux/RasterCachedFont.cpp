/*
 * Lays out UTF-8 text with a system font and blends the glyphs into a bitmap. Text is decoded one
 * code point at a time, and PenWalk turns each into a glyph and a pen position in 26.6 fixed
 * point, where 64 units are one pixel. Measuring, wrapping and drawing share that walk, so a width
 * measured beforehand agrees with what is drawn. DrawText splits the text into lines, aligns each
 * one and passes its glyph images to BlendGlyph with the clip rectangle.
 */
#include "platform/linux/RasterCachedFont.h"

#include "raster/RasterBlend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// One code point from [*p, end), advancing *p. Malformed, overlong and surrogate sequences give
// the replacement character and consume one byte, so text in any encoding still draws.
uint32_t NextCodePoint(const unsigned char** p, const unsigned char* end) {
  // The lead byte is read without a check, so the caller must make sure that *p is before end.
  const unsigned char* s = *p;
  const unsigned lead = *s;
  int extra;
  uint32_t cp;
  if (lead < 0x80) {
    *p = s + 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    *p = s + 1;
    return kReplacementCharacter;
  }
  // The sequence needs extra + 1 bytes: a three-byte lead with two bytes left gives 2 <= 2 and is
  // refused before anything past end is read.
  if (end - s <= extra) {
    *p = s + 1;
    return kReplacementCharacter;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *p = s + 1;
      return kReplacementCharacter;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Indexed by the count of continuation bytes. E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong.
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *p = s + 1;
    return kReplacementCharacter;
  }
  *p = s + extra + 1;
  return cp;
}

struct PlacedGlyph {
  unsigned index;
  int64_t pen; // 26.6 pixels from the line's origin
};

// The pen's walk along a line: kerning against the previous glyph, then the glyph's advance.
struct PenWalk {
  SystemFont& font;
  int64_t pen = 0;
  // Glyph 0 is the face's missing glyph and also marks the start of a line; neither takes part in
  // kerning.
  unsigned previous = 0;

  // Returns the glyph of cp placed at the pen's position before the call.
  PlacedGlyph Step(uint32_t cp) {
    const unsigned index = font.GlyphIndex(cp);
    if (previous && index)
      pen += font.Kerning(previous, index);
    const PlacedGlyph placed{index, pen};
    // The advance does not depend on the phase, so phase 0 serves for every pen position. This
    // also renders and caches that image when text is only measured.
    pen += font.Glyph(index, 0).advance;
    previous = index;
    return placed;
  }
};

bool IsControl(uint32_t cp) {
  return cp < 0x20 || cp == 0x7F;
}

// Returns the line's advance width in 26.6 pixels.
int64_t LayOutLine(SystemFont& font, const unsigned char* begin, const unsigned char* end,
                   std::vector<PlacedGlyph>* glyphs) {
  glyphs->clear();
  PenWalk walk{font};
  for (const unsigned char* p = begin; p < end;) {
    const uint32_t cp = NextCodePoint(&p, end);
    // A skipped control character leaves the walk untouched, so its neighbours are kerned as if
    // adjacent.
    if (!IsControl(cp))
      glyphs->push_back(walk.Step(cp));
  }
  return walk.pen;
}

// Where a line of [begin, end) that must fit in width (26.6 pixels) ends: after the last '/' or
// space before the first character that does not fit, else before that character. At least one
// character stays on the line.
const unsigned char* WrapPoint(SystemFont& font, const unsigned char* begin,
                               const unsigned char* end, int64_t width) {
  PenWalk walk{font};
  const unsigned char* lastBreak = nullptr;
  for (const unsigned char* p = begin; p < end;) {
    const unsigned char* at = p;
    const uint32_t cp = NextCodePoint(&p, end);
    if (IsControl(cp))
      continue;
    walk.Step(cp);
    // The test on at keeps a first character wider than the line from ending it empty, which would
    // stop DrawText from advancing. With 10-pixel characters and 40 pixels of width, "ab cd"
    // overflows at "d" and breaks after the space.
    if (walk.pen > width && at > begin)
      return lastBreak ? lastBreak : at;
    if (cp == '/' || cp == ' ')
      lastBreak = p;
  }
  return end;
}

void BlendGlyph(RasterBitmap* dest, const RasterRect& clip, const GlyphImage& image, int x0, int y0,
                uint32_t colour, uint32_t alpha) {
  const int left = std::max(clip.left, x0);
  const int top = std::max(clip.top, y0);
  // The sums are made in 64 bits so that a glyph far to the right or below cannot overflow before
  // it is clipped.
  const int right = std::min<int64_t>(clip.right, int64_t(x0) + image.width);
  const int bottom = std::min<int64_t>(clip.bottom, int64_t(y0) + image.height);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* coverage = image.coverage.data() + size_t(y - y0) * size_t(image.width);
    uint32_t* row = dest->GetBits() + size_t(y) * size_t(dest->GetRowSpan());
    for (int x = left; x < right; ++x) {
      // Coverage and alpha multiply: 128 and 128 give 16384 / 255, a weight of about 64.
      const uint32_t weight = RasterDiv255(coverage[x - x0] * alpha);
      if (weight)
        row[x] = RasterMixOver(colour, row[x], weight);
    }
  }
}

} // namespace

RasterCachedFont::~RasterCachedFont() {
  ReleaseFont();
}

void RasterCachedFont::ReleaseFont() {
  if (mOwnsFont)
    delete mFont;
  mFont = nullptr;
  mOwnsFont = false;
}

void RasterCachedFont::SetFont(SystemFont* font, int flags) {
  // Setting the font already held must not delete it; then only the ownership flag changes.
  if (font != mFont)
    ReleaseFont();
  mFont = font;
  mOwnsFont = font && (flags & kRasterFontOwnsFont);
}

int RasterCachedFont::GetLineHeight() const {
  return mFont ? mFont->GetLineHeight() : 0;
}

int RasterCachedFont::MeasureText(const char* text, int length) const {
  if (!mFont || !text)
    return 0;
  const size_t size = length < 0 ? std::strlen(text) : size_t(length);
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
  std::vector<PlacedGlyph> glyphs;
  // Adding 63 before the shift rounds up: 640 units are 10 pixels, 641 are 11.
  return int((LayOutLine(*mFont, begin, begin + size, &glyphs) + 63) >> 6);
}

int RasterCachedFont::DrawText(RasterBitmap* dest, const char* text, int length,
                               const RasterRect& rect, int format) {
  if (!mFont || !text)
    return 0;
  const size_t size = length < 0 ? std::strlen(text) : size_t(length);
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = begin + size;
  const int lineHeight = mFont->GetLineHeight();
  // Without a usable bitmap nothing is drawn, but the lines are still counted, so the call can
  // serve to find a text's height.
  const bool canDraw = dest && dest->GetBits();

  RasterRect clip{0, 0, canDraw ? dest->GetWidth() : 0, canDraw ? dest->GetHeight() : 0};
  if (!(format & kRasterTextNoClip)) {
    clip.left = std::max(clip.left, rect.left);
    clip.top = std::max(clip.top, rect.top);
    clip.right = std::min(clip.right, rect.right);
    clip.bottom = std::min(clip.bottom, rect.bottom);
  }
  const uint32_t alpha = (format & kRasterTextUseColourAlpha) ? (mColour >> 24) : 255;
  const int align = format & kRasterTextAlignMask;
  const bool antialiased = mFont->IsAntialiased();

  std::vector<PlacedGlyph> glyphs;
  int lines = 0;
  for (const unsigned char* lineBegin = begin;; ++lines) {
    const unsigned char* lineEnd =
        static_cast<const unsigned char*>(std::memchr(lineBegin, '\n', size_t(end - lineBegin)));
    if (!lineEnd)
      lineEnd = end;
    if (format & kRasterTextWrap)
      lineEnd = WrapPoint(*mFont, lineBegin, lineEnd, (int64_t(rect.right) - rect.left) * 64);
    if (canDraw && alpha && clip.left < clip.right && clip.top < clip.bottom) {
      const int64_t width = LayOutLine(*mFont, lineBegin, lineEnd, &glyphs);
      const int64_t boxWidth = (int64_t(rect.right) - rect.left) * 64;
      int64_t origin = int64_t(rect.left) * 64;
      // Text wider than its box makes these offsets negative: centred text hangs over on both
      // sides, right-aligned text on the left.
      if (align == kRasterTextCentre)
        origin += (boxWidth - width) / 2;
      else if (align == kRasterTextRight)
        origin += boxWidth - width;
      const int64_t baseline = int64_t(rect.top) + int64_t(lines) * lineHeight + mFont->GetAscent();
      for (const PlacedGlyph& glyph : glyphs) {
        // Monochrome glyphs sit on whole pixels; anti-aliased ones on the nearest quarter.
        const int64_t position =
            antialiased ? origin + glyph.pen + SystemFont::kPhaseStep / 2 : origin + glyph.pen + 32;
        // For an origin of 0 and a pen of 90, position is 98: pixel 1 with remainder 34, which
        // drops to phase 32, so the glyph sits at 1.5 pixels.
        const int phase = antialiased ? int(position & 63) & ~(SystemFont::kPhaseStep - 1) : 0;
        const GlyphImage& image = mFont->Glyph(glyph.index, phase);
        const int64_t x = (position >> 6) + image.left;
        const int64_t y = baseline - image.top;
        // Glyphs outside the clip are skipped while the coordinates are still 64-bit; those that
        // remain fit the int casts below.
        if (x >= clip.right || y >= clip.bottom || x + image.width <= clip.left ||
            y + image.height <= clip.top)
          continue;
        BlendGlyph(dest, clip, image, int(x), int(y), mColour, alpha);
      }
    }
    // Empty text counts as one line, and a final newline adds an empty one: "a\n" returns two line
    // heights.
    if (lineEnd == end)
      return (lines + 1) * lineHeight;
    // A newline is consumed, while a wrapped line continues at the very character that did not fit
    // or follows the break.
    lineBegin = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
  }
}
