/*
 * Draws text as round-ended strokes from a built-in table, with no font file. The table is parsed
 * once, on first use, and only read afterwards; each string is then laid out into pixel segments
 * and painted through a signed distance. Measuring and layout step through the text with the same
 * lookup and advance, so alignment holds only while both use them. Characters absent from the
 * table are skipped and take no room.
 */
#include "img/artwork/StrokeFont.h"

#include "img/artwork/Shapes.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

constexpr float kGridHeight = 6.0f;
// Gap between neighbouring glyphs in grid units, measured between stroke centre lines. With
// capitals 12 pixels high a unit is 2 pixels, so the gap is 3.2, less one stroke width of visible
// space.
constexpr float kSpacing = 1.6f;

// Strokes as "x,y x,y ... | x,y ...", y growing downwards from the capitals' top.
struct GlyphDef {
  char c;
  // Grid units between the outermost centre lines, without the stroke's thickness; hence 0 for an
  // upright stroke or a dot.
  float width;
  const char* strokes;
};

// A dot is written as the same point twice, as in "0,6 0,6": that makes one segment of zero
// length, which Segment draws as a disc. A single point would make no segment and draw nothing.
const GlyphDef kGlyphs[] = {
    {'A', 4, "0,6 0,1.2 1.2,0 2.8,0 4,1.2 4,6 | 0,3.6 4,3.6"},
    {'B', 4, "0,3 0,0 2.8,0 3.8,1 3.8,2 2.8,3 0,3 | 2.8,3 4,4 4,5 3,6 0,6 0,3"},
    {'C', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
    {'D', 4, "0,0 0,6 2.8,6 4,4.8 4,1.2 2.8,0 0,0"},
    {'E', 3.6f, "3.6,0 0,0 0,6 3.6,6 | 0,3 2.8,3"},
    {'F', 3.6f, "3.6,0 0,0 0,6 | 0,3 2.8,3"},
    {'G', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.4 2.4,3.4"},
    {'H', 4, "0,0 0,6 | 4,0 4,6 | 0,3 4,3"},
    {'I', 0, "0,0 0,6"},
    {'J', 3.6f, "3.6,0 3.6,5 2.6,6 1,6 0,5"},
    {'K', 4, "0,0 0,6 | 4,0 0,4 | 1.5,2.5 4,6"},
    {'L', 3.6f, "0,0 0,6 3.6,6"},
    {'M', 5, "0,6 0,0 2.5,3.4 5,0 5,6"},
    {'N', 4, "0,6 0,0 4,6 4,0"},
    {'O', 4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'P', 4, "0,6 0,0 3,0 4,1 4,2.2 3,3.2 0,3.2"},
    {'Q', 4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0 | 2.6,4.6 4.2,6.2"},
    {'R', 4, "0,6 0,0 3,0 4,1 4,2.2 3,3.2 0,3.2 | 2,3.2 4,6"},
    {'S', 4, "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
    {'T', 4, "0,0 4,0 | 2,0 2,6"},
    {'U', 4, "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', 4, "0,0 2,6 4,0"},
    {'W', 6, "0,0 1.5,6 3,1.6 4.5,6 6,0"},
    {'X', 4, "0,0 4,6 | 4,0 0,6"},
    {'Y', 4, "0,0 2,3 4,0 | 2,3 2,6"},
    {'Z', 4, "0,0 4,0 0,6 4,6"},
    {'0', 3.6f, "1,0 2.6,0 3.6,1 3.6,5 2.6,6 1,6 0,5 0,1 1,0"},
    {'1', 1.6f, "0,1.2 1.6,0 1.6,6"},
    {'2', 3.6f, "0,1 1,0 2.6,0 3.6,1 3.6,2.2 0,6 3.6,6"},
    {'3', 3.6f, "0,1 1,0 2.6,0 3.6,1 3.6,2 2.6,3 1.4,3 | 2.6,3 3.6,4 3.6,5 2.6,6 1,6 0,5"},
    {'4', 3.6f, "2.8,6 2.8,0 0,4.2 3.6,4.2"},
    {'5', 3.6f, "3.6,0 0.2,0 0,2.8 2.6,2.8 3.6,3.8 3.6,5 2.6,6 1,6 0,5"},
    {'6', 3.6f, "3.2,0 1,0 0,1 0,5 1,6 2.6,6 3.6,5 3.6,4 2.6,3 0,3"},
    {'7', 3.6f, "0,0 3.6,0 1.2,6"},
    {'8', 3.6f, "1,3 0,2 0,1 1,0 2.6,0 3.6,1 3.6,2 2.6,3 1,3 0,4 0,5 1,6 2.6,6 3.6,5 3.6,4 2.6,3"},
    {'9', 3.6f, "3.6,3 1,3 0,2 0,1 1,0 2.6,0 3.6,1 3.6,5 2.6,6 0.4,6"},
    {'.', 0, "0,6 0,6"},
    {',', 0.6f, "0.6,5.4 0,7"},
    {':', 0, "0,1.8 0,1.8 | 0,5.6 0,5.6"},
    {'-', 3, "0,3 3,3"},
    {'+', 4, "0,3 4,3 | 2,1 2,5"},
    {'/', 3, "0,6 3,0"},
    {'(', 1.4f, "1.4,-0.4 0,1 0,5 1.4,6.4"},
    {')', 1.4f, "0,-0.4 1.4,1 1.4,5 0,6.4"},
    {'&', 4.4f, "4.4,6 1,2.4 1,1 2,0 3,0 3.6,1 3.6,1.6 0,4 0,5 1,6 2.6,6 4.4,3.6"},
    {' ', 2.0f, ""},
};

struct Stroke {
  std::vector<std::pair<float, float>> points;
};

struct Glyph {
  float width = 0;
  std::vector<Stroke> strokes;
};

// Expects well-formed strings, as in the table above: there is no check for a missing number or
// comma.
Glyph Parse(const GlyphDef& def) {
  Glyph g;
  g.width = def.width;
  // Opened before the loop so that back() is valid for the first point. A space ends up with this
  // one empty stroke, which yields no segments.
  g.strokes.emplace_back();
  const char* p = def.strokes;
  while (*p) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '|') {
      g.strokes.emplace_back();
      ++p;
    } else {
      char* end;
      const float x = std::strtof(p, &end);
      // The first call stops at the comma and end + 1 steps over it: "0,1.2" gives x = 0, then y =
      // 1.2. This relies on the locale in force using a point as its decimal mark.
      const float y = std::strtof(end + 1, &end);
      g.strokes.back().points.push_back({x, y});
      p = end;
    }
  }
  return g;
}

const Glyph* Find(char c) {
  // Built on the first call and not changed again, so the pointers returned stay valid and callers
  // may keep them during layout.
  static const std::vector<std::pair<char, Glyph>> glyphs = [] {
    std::vector<std::pair<char, Glyph>> all;
    for (const GlyphDef& def : kGlyphs)
      all.push_back({def.c, Parse(def)});
    return all;
  }();
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 can have.
  const char upper = char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& entry : glyphs)
    if (entry.first == upper)
      return &entry.second;
  return nullptr;
}

// From one glyph's left edge to the next in grid units; an H without tracking takes 4 + 1.6 = 5.6.
float Advance(const Glyph& g, const TextStyle& style) {
  return g.width + kSpacing + style.tracking;
}

struct StrokeSegment {
  float ax, ay, bx, by;
};

struct PlacedGlyph {
  Box box;
  std::vector<StrokeSegment> segments;
};

// The smallest distance is the union of all strokes. With no segments, as for a space, it stays
// huge and nothing is painted.
float Distance(const std::vector<StrokeSegment>& segments, float px, float py, float hw) {
  float d = 1e9f;
  for (const StrokeSegment& s : segments)
    d = std::min(d, Segment(px, py, s.ax, s.ay, s.bx, s.by, hw));
  return d;
}

// The glyphs of the text in pixels, placed as DrawText places them.
std::vector<PlacedGlyph> Layout(const std::string& text, float x, float y, const TextStyle& style,
                                TextAlign align) {
  const float scale = style.capHeight / kGridHeight;
  const float width = TextWidth(text, style);
  const float hw = style.stroke * 0.5f;
  // Stroke ends reach half a stroke beyond the grid: keep the ink within the measured width.
  float penX = hw + (align == TextAlign::kLeft     ? x
                     : align == TextAlign::kCentre ? x - width * 0.5f
                                                   : x - width);
  std::vector<PlacedGlyph> placed;
  for (const char c : text) {
    const Glyph* g = Find(c);
    if (!g)
      continue;
    PlacedGlyph pg;
    // Limits the area filled for the glyph. The spare grid units are needed because some shapes
    // leave the 6-unit grid: the comma goes down to 7, Q reaches 4.2 across, and brackets start at
    // -0.4. Half a stroke and one more pixel cover thickness and soft edge.
    pg.box = {penX - hw - 1, y - scale - hw - 1, penX + (g->width + 1) * scale + hw + 1,
              y + (kGridHeight + 1.5f) * scale + hw + 1};
    for (const Stroke& s : g->strokes)
      for (size_t i = 0; i + 1 < s.points.size(); ++i)
        pg.segments.push_back({penX + s.points[i].first * scale, y + s.points[i].second * scale,
                               penX + s.points[i + 1].first * scale,
                               y + s.points[i + 1].second * scale});
    placed.push_back(std::move(pg));
    penX += Advance(*g, style) * scale;
  }
  return placed;
}

} // namespace

float TextWidth(const std::string& text, const TextStyle& style) {
  float units = 0;
  for (const char c : text)
    if (const Glyph* g = Find(c))
      units += Advance(*g, style);
  // Takes back the gap after the last glyph. "HI" with capitals of 12 and a stroke of 2 is 5.6 +
  // 1.6 - 1.6 = 5.6 units, or 11.2 pixels, plus the stroke: 13.2. Text without a known glyph
  // measures just the stroke width.
  if (units > 0)
    units -= kSpacing + style.tracking;
  return units * style.capHeight / kGridHeight + style.stroke;
}

void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour) {
  const float hw = style.stroke * 0.5f;
  // Each glyph is filled within its own box, so a pixel is tested against that glyph's few
  // segments only.
  for (const PlacedGlyph& g : Layout(text, x, y, style, align))
    canvas.Fill(
        g.box, [&](float px, float py) { return Distance(g.segments, px, py, hw); }, colour);
}

// One distance over the whole text, so that halos of neighbouring glyphs do not add up.
void GlowText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour, float radius, float strength) {
  const std::vector<PlacedGlyph> glyphs = Layout(text, x, y, style, align);
  // Nothing to light, and front() below needs at least one glyph.
  if (glyphs.empty())
    return;
  std::vector<StrokeSegment> all;
  Box box = glyphs.front().box;
  for (const PlacedGlyph& g : glyphs) {
    all.insert(all.end(), g.segments.begin(), g.segments.end());
    box = {std::min(box.left, g.box.left), std::min(box.top, g.box.top),
           std::max(box.right, g.box.right), std::max(box.bottom, g.box.bottom)};
  }
  const float hw = style.stroke * 0.5f;
  // Widened by the radius on every side, or the halo would be cut off at the glyph boxes.
  canvas.Glow(
      {box.left - radius, box.top - radius, box.right + radius, box.bottom + radius},
      [&](float px, float py) { return Distance(all, px, py, hw); }, colour, radius, strength);
}
