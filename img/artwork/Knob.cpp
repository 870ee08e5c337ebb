// The band knob: a machined cap in a dark bezel, a value arc that lights from the left stop to
// the pointer, 270 degrees of travel.

#include "img/artwork/Artwork.h"
#include "img/artwork/Shapes.h"
#include "img/artwork/Widgets.h"

namespace {

constexpr float kStart = -0.75f * kPi, kTravel = 1.5f * kPi;
constexpr float kArcRadius = 30.0f, kArcHalfWidth = 2.0f;
constexpr float kBodyRadius = 23.5f, kCapRadius = 19.0f;

} // namespace

void PaintKnob(Canvas& c, int frame) {
  const float cx = c.Width() * 0.5f, cy = c.Height() * 0.5f;
  const Box all{0, 0, float(c.Width()), float(c.Height())};
  const float value = float(frame) / float(kKnobFrames - 1);
  const float angle = kStart + kTravel * value;

  // Track, then the lit part of it.
  c.Fill(
      all,
      [&](float x, float y) {
        return Arc(x, y, cx, cy, kArcRadius, kArcHalfWidth + 0.8f, kStart, kStart + kTravel);
      },
      WithAlpha(palette::kShadow, 0.85f));
  c.Fill(
      all,
      [&](float x, float y) {
        return Arc(x, y, cx, cy, kArcRadius, kArcHalfWidth, kStart, kStart + kTravel);
      },
      palette::kAccentDim);
  const auto lit = [&](float x, float y) {
    return Arc(x, y, cx, cy, kArcRadius, kArcHalfWidth, kStart, angle);
  };
  c.Glow(all, lit, palette::kAccent, 5.0f, 0.35f);
  c.Fill(all, lit, [&](float x, float y) {
    // Brighter towards the pointer, as if lit from the cap.
    const float t = Clamp01((ClockAngle(x, y, cx, cy) - kStart) / std::max(angle - kStart, 0.01f));
    return Mix(Mix(palette::kAccent, palette::kAccentDim, 0.35f), palette::kAccent, t);
  });

  // Body: shadow, a bevelled rim lit from the top left, and the cap with a turned sheen.
  c.Glow(
      all, [&](float x, float y) { return Circle(x, y, cx, cy + 2.5f, kBodyRadius); },
      palette::kShadow, 7.0f, 0.7f);
  c.Fill(
      all, [&](float x, float y) { return Circle(x, y, cx, cy, kBodyRadius); },
      [&](float x, float y) {
        const float t = Clamp01(((x - cx) * 0.5f + (y - cy)) / (kBodyRadius * 1.6f) + 0.5f);
        return Mix(Rgb(0x5A616B), Rgb(0x17191C), t);
      });
  c.Fill(
      all, [&](float x, float y) { return Circle(x, y, cx, cy, kCapRadius + 1.0f); },
      WithAlpha(palette::kShadow, 0.6f));
  c.Fill(
      all, [&](float x, float y) { return Circle(x, y, cx, cy, kCapRadius); },
      [&](float x, float y) {
        const float a = ClockAngle(x, y, cx, cy);
        const float sheen = 0.5f + 0.5f * std::cos(2.0f * (a + 0.25f * kPi));
        const float fine = 0.012f * std::sin(Length(x - cx, y - cy) * 3.1f);
        const float base = 0.17f + 0.07f * sheen + fine;
        const float vertical = 0.04f * (cy - y) / kCapRadius;
        const float v = base + vertical;
        return Colour{v, v * 1.03f, v * 1.08f, 1.0f};
      });

  // Pointer: a light line from near the centre to the cap's edge, and its dot on the rim.
  const float sx = std::sin(angle), sy = -std::cos(angle);
  const auto pointer = [&](float x, float y) {
    return Segment(x, y, cx + sx * 7.0f, cy + sy * 7.0f, cx + sx * 16.5f, cy + sy * 16.5f, 1.7f);
  };
  c.Glow(all, pointer, palette::kAccent, 3.0f, 0.25f);
  c.Fill(all, pointer, palette::kInk);
}
