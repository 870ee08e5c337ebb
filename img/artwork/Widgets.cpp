/*
 * Paints raised keys, recessed fields and round lights as stacks of layers. Each layer gives the
 * canvas a box to work in, a function for the signed distance from a pixel to the shape, negative
 * inside, and a colour or a function of position that yields one. Later layers cover earlier ones,
 * so the order of the calls makes the picture; nothing is kept between calls.
 */
#include "img/artwork/Widgets.h"

#include "img/artwork/Shapes.h"

#include <cstdint>

namespace {

float BoxSdf(const Box& b, float radius, float x, float y) {
  return RoundedRect(x, y, b.left, b.top, b.right, b.bottom, radius);
}

Box Grow(const Box& b, float by) {
  return {b.left - by, b.top - by, b.right + by, b.bottom + by};
}

} // namespace

// Unsigned arithmetic wraps, so negative coordinates and large products are well defined. The low
// 16 bits over 65535 can reach both ends of the range; Grain(0, 0, 0) is exactly 0.
float Grain(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

void Key(Canvas& c, const Box& b, float radius, const Colour& top, const Colour& bottom) {
  KeyShadow(c, b, radius);
  KeyFace(c, b, radius, top, bottom);
}

void KeyShadow(Canvas& c, const Box& b, float radius) {
  const Box shadowBox{b.left, b.top + 2, b.right, b.bottom + 2};
  c.Glow(
      Grow(shadowBox, 6), [&](float x, float y) { return BoxSdf(shadowBox, radius, x, y); },
      palette::kShadow, 5.0f, 0.55f);
}

void KeyFace(Canvas& c, const Box& b, float radius, const Colour& top, const Colour& bottom) {
  const float height = b.bottom - b.top;
  c.Fill(
      b, [&](float x, float y) { return BoxSdf(b, radius, x, y); },
      [&](float, float y) { return Mix(top, bottom, Clamp01((y - b.top) / height)); });
  // Light falls from above: a bright lip along the top edge, fading by mid-height.
  c.Fill(
      b,
      [&](float x, float y) {
        // Negative only for d between -1.5 and 0: d = -0.5 gives -0.5, while d = -3 gives 1.5,
        // outside the band.
        const float d = BoxSdf(b, radius, x, y);
        return std::max(d, -1.5f - d);
      },
      [&](float, float y) {
        return WithAlpha(Rgb(0xFFFFFF), 0.22f * (1.0f - Clamp01((y - b.top) / (height * 0.5f))));
      });
  Rim(c, b, radius, 1.0f, WithAlpha(palette::kShadow, 0.7f));
}

void Well(Canvas& c, const Box& b, float radius, const Colour& fill) {
  const auto sdf = [&](float x, float y) { return BoxSdf(b, radius, x, y); };
  // The lip below catches the light; the field itself lies in the shade of its top edge.
  const Box lip{b.left, b.top + 1, b.right, b.bottom + 1};
  // Must come before the fill, which then covers all of it but the sliver one pixel below the
  // field.
  c.Fill(
      lip, [&](float x, float y) { return BoxSdf(lip, radius, x, y); },
      WithAlpha(Rgb(0xFFFFFF), 0.07f));
  c.Fill(b, sdf, fill);
  const float height = b.bottom - b.top;
  c.Fill(b, sdf, [&](float, float y) {
    return WithAlpha(palette::kShadow,
                     0.55f * (1.0f - Clamp01((y - b.top) / std::min(height, 10.0f))));
  });
  Rim(c, b, radius, 1.0f, WithAlpha(palette::kShadow, 0.6f));
}

void Light(Canvas& c, float cx, float cy, float r, const Colour& colour, bool lit) {
  const auto sdf = [&](float x, float y) { return Circle(x, y, cx, cy, r); };
  // Five radii leave room for the glow: 2.5 r beyond the edge ends 3.5 r from the centre.
  const Box box{cx - r * 5, cy - r * 5, cx + r * 5, cy + r * 5};
  if (lit)
    c.Glow(box, sdf, colour, r * 2.5f, 0.5f);
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx, cy, r + 1.0f); },
      WithAlpha(palette::kShadow, 0.7f));
  c.Fill(box, sdf, [&](float x, float y) {
    const float t = Clamp01(Length(x - cx, y - cy) / r);
    const Colour core = lit ? Mix(Rgb(0xFFFFFF), colour, 0.35f) : Mix(colour, Rgb(0x000000), 0.55f);
    const Colour edge = lit ? colour : Mix(colour, Rgb(0x000000), 0.75f);
    return Mix(core, edge, t);
  });
  const float hr = r * 0.35f;
  // The highlight reaches about 0.81 r from the centre, so it stays within the body.
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx - r * 0.3f, cy - r * 0.35f, hr); },
      WithAlpha(Rgb(0xFFFFFF), lit ? 0.55f : 0.18f));
}

void Rim(Canvas& c, const Box& b, float radius, float width, const Colour& colour) {
  c.Fill(
      Grow(b, 1),
      [&](float x, float y) {
        const float d = BoxSdf(b, radius, x, y);
        return std::max(d, -width - d);
      },
      colour);
}
