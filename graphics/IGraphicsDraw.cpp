// The drawing primitives: full-scale coordinates shifted right by the scale in force, drawn into
// the draw bitmap with the raster kit. Editor thread.

#include "graphics/IGraphics.h"
#include "raster/RasterDraw.h"
#include "raster/RasterFont.h"

#include <cstdlib>

namespace {

// One step of thickening: the two copies move apart by one unit across the line, vertically when
// the plus copy is flatter than steep, horizontally otherwise.
void SpreadApart(IGraphics::LineEnds* plus, IGraphics::LineEnds* minus) {
  // From (0, 0) to (10, 2) the line is flat, so plus moves to (0, 1)-(10, 3) and minus to (0,
  // -1)-(10, 1). Equal extents move horizontally. Shifting keeps the slope, so repeated steps take
  // the same branch.
  if (std::abs(plus->x2 - plus->x1) > std::abs(plus->y2 - plus->y1)) {
    ++plus->y1, ++plus->y2;
    --minus->y1, --minus->y2;
  } else {
    ++plus->x1, ++plus->x2;
    --minus->x1, --minus->x2;
  }
}

constexpr int kDashPeriod = 12;
constexpr int kDashLength = 6;

} // namespace

void IGraphics::DrawLine(const IColor* color, const LineEnds& line, bool antiAlias, float alpha) {
  const int s = GetScale();
  RasterLine(mDrawTarget, line.x1 >> s, line.y1 >> s, line.x2 >> s, line.y2 >> s, color->value,
             alpha, kRasterBlendAlpha, antiAlias);
}

IGraphics::LineEnds IGraphics::DrawSpreadLines(const IColor* color, const LineEnds& line,
                                               int thickness, bool antiAlias, float alpha,
                                               float pairFade) {
  DrawLine(color, line, antiAlias, alpha);
  LineEnds plus = line, minus = line;
  // thickness counts pairs, not width: 2 draws five lines, at offsets 0, 1, -1, 2 and -2. At zero
  // or less only the line itself is drawn and returned.
  for (int i = 0; i < thickness; ++i) {
    SpreadApart(&plus, &minus);
    alpha *= pairFade;
    DrawLine(color, plus, antiAlias, alpha);
    DrawLine(color, minus, antiAlias, alpha);
  }
  return plus;
}

int IGraphics::DrawThickLine(const IColor* color, int x1, int y1, int x2, int y2, int thickness,
                             bool antiAlias, float alpha) {
  const LineEnds outer =
      DrawSpreadLines(color, LineEnds{x1, y1, x2, y2}, thickness, antiAlias, alpha, 1.0f);
  DrawLine(color, outer, antiAlias, alpha);
  return 0;
}

int IGraphics::DrawFadingLine(const IColor* color, int x1, int y1, int x2, int y2, int thickness,
                              bool antiAlias, float alpha) {
  // With alpha 0.8 and thickness 2, the middle line has 0.8, the first pair 0.4 and the second
  // 0.2.
  DrawSpreadLines(color, LineEnds{x1, y1, x2, y2}, thickness, antiAlias, alpha, 0.5f);
  return 0;
}

int IGraphics::DrawDashedHLine(const IColor* color, int x1, int x2, int y, bool antiAlias,
                               float alpha) {
  const int s = GetScale();
  for (int x = x1; x < x2; x += kDashPeriod) {
    // The last dash is cut at x2: from 0 to 28 the dashes are 0-6, 12-18 and 24-28, since 24 + 6
    // passes 28.
    const bool last = x + kDashLength > x2;
    const int length = last ? x2 - x : kDashLength;
    RasterLine(mDrawTarget, x >> s, y >> s, (x >> s) + (length >> s), y >> s, color->value, alpha,
               kRasterBlendAlpha, antiAlias);
    if (last)
      break;
  }
  return 0;
}

void IGraphics::FillIRect(const IColor* color, const IRECT* rect, float alpha) {
  // Downscale changes the rectangle in place, so it works on a copy and the caller's stays in
  // full-scale units.
  IRECT r = *rect;
  const int s = GetScale();
  if (s != 0)
    r.Downscale(s);
  RasterFillRect(mDrawTarget, r.L, r.T, r.W(), r.H(), color->value, alpha, kRasterBlendAlpha);
}

void IGraphics::FillCircle(const IColor* color, float cx, float cy, float radius, float alpha,
                           bool antiAlias) {
  const int s = GetScale();
  if (s != 0) {
    QM_ASSERT(s == 1, "scale == 1");
    // Floats cannot be shifted, so they are halved, which matches scale 1 only. Fractions survive:
    // radius 5 becomes 2.5.
    cx *= 0.5f;
    cy *= 0.5f;
    radius *= 0.5f;
  }
  RasterFillCircle(mDrawTarget, cx, cy, radius, color->value, alpha, kRasterBlendAlpha, antiAlias);
}

int IGraphics::DrawIText(IText* text, const char* str, IRECT* rect, int formatFlags) {
  const int s = GetScale();
  // A cached font is used without comparing its scale with s, so mCached must be reset or replaced
  // when the scale changes.
  RasterFont* font = text->mCached ? text->mCached : CacheFont(text, s);
  if (!font)
    return 0;
  if (!str || !*str)
    return font->GetLineHeight() << s;
  font->SetTextColor(text->mColor.value);
  QM_ASSERT(text->mAlign >= 0 && text->mAlign < 3, "pTxt->mAlign >= 0 && pTxt->mAlign < 3");
  // mAlign goes into the flags unchanged, so its values 0 to 2 must match the raster kit's
  // alignment bits.
  int format = formatFlags | text->mAlign;
  // Below this value the top byte is less than 0xFF, meaning the colour is not fully opaque.
  if (text->mColor.value < 0xFF000000u)
    format |= kRasterTextUseColourAlpha;
  // The top is raised after the shift, so by one bitmap pixel at either scale: T 20 at half scale
  // gives 9.
  const RasterRect r{rect->L >> s, (rect->T >> s) - 1, rect->R >> s, rect->B >> s};
  return font->DrawText(mDrawTarget, str, -1, r, format) << s;
}
