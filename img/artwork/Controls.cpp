// Switches, buttons, the fader handle and the target plate.

#include "img/artwork/Artwork.h"
#include "img/artwork/Shapes.h"
#include "img/artwork/Text.h"
#include "img/artwork/Widgets.h"

#include <string>
#include <vector>

namespace {

const Colour kFaceTop = Rgb(0x3A3F46), kFaceBottom = Rgb(0x25282D);
const Colour kLitTop = Rgb(0x2F4B49), kLitBottom = Rgb(0x1F3231);

Box Inset(const Canvas& c, float dx, float dy) {
  return {dx, dy, float(c.Width()) - dx, float(c.Height()) - dy};
}

// A polyline icon, stroked, optionally with a halo.
void Icon(Canvas& c, const std::vector<std::pair<float, float>>& points, float width,
          const Colour& colour, bool glow) {
  const auto sdf = [&](float x, float y) {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < points.size(); ++i)
      d = std::min(d, Segment(x, y, points[i].first, points[i].second, points[i + 1].first,
                              points[i + 1].second, width * 0.5f));
    return d;
  };
  const Box all{0, 0, float(c.Width()), float(c.Height())};
  if (glow)
    c.Glow(all, sdf, colour, 5.0f, 0.35f);
  c.Fill(all, sdf, colour);
}

// The response of a filter type over a box, as points: bell, low shelf or high shelf.
enum class Curve { kBell, kLowShelf, kHighShelf };

std::vector<std::pair<float, float>> CurvePoints(Curve curve, const Box& b) {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= 32; ++i) {
    const float t = float(i) / 32.0f;
    float v = 0.0f;
    switch (curve) {
    case Curve::kBell:
      v = std::exp(-std::pow((t - 0.5f) / 0.2f, 2.0f));
      break;
    case Curve::kLowShelf:
      v = 1.0f - SmoothStep(0.25f, 0.7f, t);
      break;
    case Curve::kHighShelf:
      v = SmoothStep(0.3f, 0.75f, t);
      break;
    }
    points.push_back({b.left + t * (b.right - b.left), b.bottom - v * (b.bottom - b.top)});
  }
  return points;
}

// A two-way switch of filter shapes: two halves in one rounded key, the chosen one lit.
void Segmented(Canvas& c, bool rightLit, Curve left, Curve right) {
  const Box key = Inset(c, 3, 3);
  Key(c, key, 7, kFaceTop, kFaceBottom);
  const float mid = c.Width() * 0.5f;
  const Box halves[2] = {{key.left + 3, key.top + 3, mid - 1, key.bottom - 3},
                         {mid + 1, key.top + 3, key.right - 3, key.bottom - 3}};
  const Curve curves[2] = {left, right};
  for (int side = 0; side < 2; ++side) {
    const Box& h = halves[side];
    const bool lit = (side == 1) == rightLit;
    if (lit) {
      c.Fill(
          h,
          [&](float x, float y) { return RoundedRect(x, y, h.left, h.top, h.right, h.bottom, 5); },
          [&](float, float y) {
            return Mix(kLitTop, kLitBottom, Clamp01((y - h.top) / (h.bottom - h.top)));
          });
      Rim(c, h, 5, 1.0f, WithAlpha(palette::kAccent, 0.5f));
    }
    const Colour ink = lit ? palette::kAccent : palette::kCaption;
    const float w = h.right - h.left;
    Icon(
        c,
        CurvePoints(curves[side], {h.left + w * 0.2f, h.top + 5, h.right - w * 0.2f, h.bottom - 6}),
        2.6f, ink, lit);
  }
  c.Fill(
      Inset(c, 0, 0),
      [&](float x, float y) { return Segment(x, y, mid, key.top + 5, mid, key.bottom - 5, 0.5f); },
      WithAlpha(palette::kShadow, 0.8f));
}

// A text switch of two choices side by side, the chosen one lit.
void TextSegmented(Canvas& c, bool rightLit, const char* leftText, const char* rightText) {
  const Box well = Inset(c, 2, 2);
  Well(c, well, 7, Rgb(0x111315));
  const float mid = c.Width() * 0.5f;
  const Box halves[2] = {{well.left + 3, well.top + 3, mid - 1, well.bottom - 3},
                         {mid + 1, well.top + 3, well.right - 3, well.bottom - 3}};
  const char* texts[2] = {leftText, rightText};
  for (int side = 0; side < 2; ++side) {
    const Box& h = halves[side];
    const bool lit = (side == 1) == rightLit;
    if (lit)
      Key(c, h, 5, kLitTop, kLitBottom);
    const TextStyle style{Fonts().plain.get(), 20.0f, 0.06f};
    const float y = (h.top + h.bottom) * 0.5f - CapHeight(style) * 0.5f;
    if (lit)
      DrawText(c, texts[side], (h.left + h.right) * 0.5f, y, style, TextAlign::kCentre,
               palette::kAccent, 6.0f, 0.6f);
    DrawText(c, texts[side], (h.left + h.right) * 0.5f, y, style, TextAlign::kCentre,
             lit ? palette::kInk : palette::kCaption);
  }
}

// A pressable key; pressed, it sits lower, darker, with a lit rim.
void PushKey(Canvas& c, bool pressed, const Colour& light) {
  const Box key = Inset(c, 3, 3);
  if (pressed) {
    const Box low{key.left, key.top + 1, key.right, key.bottom + 1};
    Key(c, low, 7, Rgb(0x2A2E33), Rgb(0x1E2124));
    Rim(c, low, 7, 1.2f, WithAlpha(light, 0.75f));
    c.Glow(
        Inset(c, 0, 0),
        [&](float x, float y) {
          return RoundedRect(x, y, low.left, low.top, low.right, low.bottom, 7);
        },
        light, 4.0f, 0.25f);
  } else {
    Key(c, key, 7, kFaceTop, kFaceBottom);
  }
}

// A latching key, tinted and rimmed in its light's colour while on.
void LatchKey(Canvas& c, bool on, const Colour& top, const Colour& bottom, const Colour& light) {
  const Box key = Inset(c, 3, 2);
  Key(c, key, 7, on ? top : kFaceTop, on ? bottom : kFaceBottom);
  if (on)
    Rim(c, key, 7, 1.0f, WithAlpha(light, 0.5f));
}

} // namespace

Box BandKeyBox(float x, float y) {
  // Four units taller than the frame, so that the band number drawn over it sits in its middle.
  return {x + 2, y + 1, x + 86, y + 40};
}

void PaintBandKey(Canvas& c, float x, float y, bool on) {
  // Unlit, a shade darker than the other keys, so that a band switched off reads as such.
  const Box key = BandKeyBox(x, y);
  KeyFace(c, key, 7, Rgb(0x2F3339), Rgb(0x1E2024));
  if (on) {
    // Lit from within: a teal wash that fades out before the frame's bottom edge, which the
    // background's unlit key continues.
    const auto sdf = [&](float px, float py) {
      return RoundedRect(px, py, key.left + 1, key.top + 1, key.right - 1, key.bottom - 1, 6);
    };
    c.Fill(key, sdf, [&](float, float py) {
      return WithAlpha(Rgb(0x45C2B2), 0.5f * (1.0f - SmoothStep(y + 16, y + 34, py)));
    });
    c.Fill(
        key,
        [&](float px, float py) {
          const float d = RoundedRect(px, py, key.left, key.top, key.right, key.bottom, 7);
          return std::max(std::max(d, -1.0f - d), py - (y + 20));
        },
        WithAlpha(palette::kAccent, 0.6f));
  }
  Light(c, key.left + 11, y + 20, 4.0f, palette::kAccent, on);
}

void PaintBandSwitch(Canvas& c, int frame) {
  PaintBandKey(c, 0, 0, frame == 1);
}

void PaintViewSwitch(Canvas& c, int frame) {
  const bool on = frame == 1;
  const Box well = Inset(c, 1.5f, 1.5f);
  Well(c, well, 5, Rgb(0x101214));
  const Box inner = Inset(c, 6, 6);
  const auto sdf = [&](float x, float y) {
    return RoundedRect(x, y, inner.left, inner.top, inner.right, inner.bottom, 2.5f);
  };
  if (on) {
    c.Glow(Inset(c, 0, 0), sdf, palette::kAccent, 6.0f, 0.5f);
    c.Fill(inner, sdf, [&](float x, float y) {
      const float t = Clamp01(Length(x - 12, y - 12) / 8.0f);
      return Mix(Mix(Rgb(0xFFFFFF), palette::kAccent, 0.3f), palette::kAccent, t);
    });
  } else {
    c.Fill(inner, sdf, Rgb(0x23282B));
    Rim(c, inner, 2.5f, 1.0f, WithAlpha(Rgb(0xFFFFFF), 0.08f));
  }
}

void PaintLowShelfSwitch(Canvas& c, int frame) {
  // 0 is the peaking filter, 1 the low shelf.
  Segmented(c, frame == 1, Curve::kBell, Curve::kLowShelf);
}

void PaintHighShelfSwitch(Canvas& c, int frame) {
  // Band 12 is a high shelf at 0 and a peaking filter at 1: the light shows what the filter does.
  Segmented(c, frame == 0, Curve::kBell, Curve::kHighShelf);
}

void PaintSeparatorSwitch(Canvas& c, int frame) {
  TextSegmented(c, frame == 1, "COMMA", "TAB");
}

void PaintFileButton(Canvas& c, int frame) {
  const bool pressed = frame == 1;
  PushKey(c, pressed, palette::kAccent);
  const float dy = pressed ? 1.0f : 0.0f;
  // A folder with a response trace across it, then the caption.
  const float fx = 16, fy = 12 + dy;
  const Colour ink = pressed ? palette::kAccent : palette::kInk;
  Icon(c,
       {{fx, fy + 14},
        {fx, fy},
        {fx + 6, fy},
        {fx + 8, fy + 2.5f},
        {fx + 18, fy + 2.5f},
        {fx + 18, fy + 14},
        {fx, fy + 14}},
       2.0f, ink, pressed);
  Icon(c,
       {{fx + 3, fy + 10},
        {fx + 6, fy + 7},
        {fx + 9, fy + 9.5f},
        {fx + 12, fy + 5.5f},
        {fx + 15, fy + 8}},
       1.6f, pressed ? palette::kInk : palette::kAccent, false);
  const TextStyle style{Fonts().plain.get(), 20.0f, 0.06f};
  const float y = 20.0f + dy - CapHeight(style) * 0.5f;
  if (pressed)
    DrawText(c, "LOAD", 72, y, style, TextAlign::kCentre, palette::kAccent, 6.0f, 0.6f);
  DrawText(c, "LOAD", 72, y, style, TextAlign::kCentre, ink);
}

void PaintUnloadButton(Canvas& c, int frame) {
  const bool pressed = frame == 1;
  PushKey(c, pressed, palette::kRed);
  const float dy = pressed ? 1.0f : 0.0f, m = 20, r = 6;
  const Colour ink = pressed ? palette::kRed : Mix(palette::kInk, palette::kRed, 0.35f);
  Icon(c, {{m - r, m - r + dy}, {m + r, m + r + dy}}, 2.6f, ink, pressed);
  Icon(c, {{m + r, m - r + dy}, {m - r, m + r + dy}}, 2.6f, ink, pressed);
}

void PaintBypassSwitch(Canvas& c, int frame) {
  const bool bypassed = frame == 1;
  LatchKey(c, bypassed, Rgb(0x4A3B25), Rgb(0x30261A), palette::kAmber);
  // A power sign: an open ring and its stem.
  const float cx = c.Width() * 0.5f, cy = c.Height() * 0.5f + 0.5f;
  const auto sign = [&](float x, float y) {
    const float ring = Union(Arc(x, y, cx, cy, 8.0f, 1.3f, 0.22f * kPi, kPi),
                             Arc(x, y, cx, cy, 8.0f, 1.3f, -kPi, -0.22f * kPi));
    return Union(ring, Segment(x, y, cx, cy - 10.5f, cx, cy - 2.5f, 1.3f));
  };
  const Colour ink = bypassed ? palette::kAmber : palette::kCaption;
  if (bypassed)
    c.Glow(Inset(c, 0, 0), sign, palette::kAmber, 5.0f, 0.45f);
  c.Fill(Inset(c, 0, 0), sign, ink);
}

void PaintTargetWell(Canvas& c, float x, float y) {
  // The value's lettering reaches eight units below the plate.
  Well(c, {x + 2, y + 2, x + 152, y + 42}, 7, Rgb(0x0F1113));
}

void PaintTargetPlate(Canvas& c, int) {
  PaintTargetWell(c, 0, 0);
  // Drag hint on the left, the unit on the right; the value is written in the middle.
  const Colour dim = WithAlpha(palette::kCaption, 0.9f);
  Icon(c, {{12, 17}, {16, 13}, {20, 17}}, 1.8f, dim, false);
  Icon(c, {{12, 24}, {16, 28}, {20, 24}}, 1.8f, dim, false);
  const TextStyle unit{Fonts().plain.get(), 20.0f};
  DrawText(c, "dB", 142, 22 - CapHeight(unit) * 0.5f, unit, TextAlign::kRight, dim);
}

void PaintFaderHandle(Canvas& c, int) {
  const Box cap = Inset(c, 4, 3);
  Key(c, cap, 5, Rgb(0x6A727C), Rgb(0x2E3238));
  // Grip grooves either side of a lit index line.
  for (const float x : {11.0f, 14.5f, 25.5f, 29.0f}) {
    c.Fill(
        cap, [&](float px, float py) { return Segment(px, py, x, 10, x, 26, 0.6f); },
        WithAlpha(palette::kShadow, 0.55f));
    c.Fill(
        cap, [&](float px, float py) { return Segment(px, py, x + 1.2f, 10, x + 1.2f, 26, 0.45f); },
        WithAlpha(Rgb(0xFFFFFF), 0.18f));
  }
  const auto index = [&](float x, float y) { return Segment(x, y, 20, 7, 20, 29, 1.1f); };
  c.Glow(cap, index, palette::kAccent, 3.0f, 0.4f);
  c.Fill(cap, index, palette::kAccent);
}
