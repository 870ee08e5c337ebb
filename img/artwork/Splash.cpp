// The splash card: the product's name over a sketch of what it does, a measured headphone
// response straightened by its correction.

#include "img/artwork/Artwork.h"
#include "img/artwork/Shapes.h"
#include "img/artwork/Text.h"
#include "img/artwork/Widgets.h"
#include "product/ProductInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kMargin = 10.0f; // room for the card's shadow
constexpr float kRadius = 22.0f;

// A made-up measurement in dB over 0..1 of the band: a bass shelf, a presence dip, a treble peak.
float Measured(float t) {
  // A bell curve: the full db at its centre and about 37% of it one width away. The first bump
  // gives 3.5 dB at t = 0.12 and about 1.3 dB at t = 0.24.
  const auto bump = [t](float at, float width, float db) {
    return db * std::exp(-std::pow((t - at) / width, 2.0f));
  };
  return bump(0.12f, 0.12f, 3.5f) + bump(0.45f, 0.07f, -3.0f) + bump(0.72f, 0.05f, 5.0f) +
         bump(0.86f, 0.04f, -4.0f) + bump(0.97f, 0.05f, -6.0f);
}

// Joins 161 samples of the curve into one distance field, so neither the line nor its halo doubles
// up where segments meet.
void Plot(Canvas& c, const Box& area, const std::function<float(float)>& db, float width,
          const Colour& colour) {
  std::vector<std::pair<float, float>> points;
  // The area's height spans 16 dB with 0 dB in the middle. The splash's plot is 210 pixels high,
  // so 1 dB is 13.125 pixels and the 5 dB peak rises about 66 above the centre line.
  const float mid = (area.top + area.bottom) * 0.5f, perDb = (area.bottom - area.top) / 16.0f;
  for (int i = 0; i <= 160; ++i) {
    const float t = float(i) / 160.0f;
    points.push_back({area.left + t * (area.right - area.left), mid - db(t) * perDb});
  }
  // Leaves room around the curve for the 10 pixel glow.
  const Box box{area.left - 12, area.top - 12, area.right + 12, area.bottom + 12};
  const auto sdf = [&](float x, float y) {
    float d = 1e9f;
    // Segments starting 12 or more pixels to either side are skipped for speed. This needs samples
    // closer together than that, and they are area width / 160 apart, so a much wider plot needs a
    // wider test.
    for (size_t i = 0; i + 1 < points.size(); ++i)
      if (std::fabs(x - points[i].first) < 12.0f)
        d = std::min(d, Segment(x, y, points[i].first, points[i].second, points[i + 1].first,
                                points[i + 1].second, width * 0.5f));
    return d;
  };
  c.Glow(box, sdf, colour, 10.0f, 0.3f);
  c.Fill(box, sdf, colour);
}

void Illustration(Canvas& c, const Box& area) {
  c.Fill(
      area,
      [&](float x, float y) {
        return RoundedRect(x, y, area.left, area.top, area.right, area.bottom, 12);
      },
      WithAlpha(Rgb(0x000000), 0.28f));
  Rim(c, area, 12, 1.0f, WithAlpha(Rgb(0xFFFFFF), 0.06f));
  const Box plot{area.left + 30, area.top + 20, area.right - 30, area.bottom - 20};
  // Seven lines split the plot into eight columns. Each is 1 pixel wide; its box reaches 1 pixel
  // either way to leave room for soft edges.
  for (int k = 1; k < 8; ++k) {
    const float x = plot.left + (plot.right - plot.left) * float(k) / 8.0f;
    c.Fill(
        {x - 1, plot.top, x + 1, plot.bottom},
        [&](float px, float) { return std::fabs(px - x) - 0.5f; }, WithAlpha(Rgb(0xFFFFFF), 0.05f));
  }
  const float mid = (plot.top + plot.bottom) * 0.5f;
  // Lines lie a sixth of the height apart, which is 35 pixels or about 2.7 dB at Plot's scale, so
  // they do not mark whole decibels. The brighter one at k = 0 is 0 dB.
  for (int k = -2; k <= 2; ++k) {
    const float y = mid + float(k) * (plot.bottom - plot.top) / 6.0f;
    c.Fill(
        {plot.left, y - 1, plot.right, y + 1},
        [&](float, float py) { return std::fabs(py - y) - 0.5f; },
        WithAlpha(Rgb(0xFFFFFF), k == 0 ? 0.12f : 0.05f));
  }
  // The three curves add up: the measurement plus -0.92 of it leaves 0.08. At the 5 dB peak that
  // is 5.0 - 4.6 = 0.4. The nearly flat result comes last and thicker, to lie on top.
  Plot(c, plot, Measured, 3.0f, Rgb(0xB0637F));
  Plot(
      c, plot, [](float t) { return -0.92f * Measured(t); }, 3.0f, Rgb(0x59958E));
  Plot(
      c, plot, [](float t) { return 0.08f * Measured(t); }, 4.0f, Rgb(0xE3E6C8));
}

} // namespace

void PaintSplash(Canvas& c, int) {
  const float w = float(c.Width()), h = float(c.Height());
  const Box card{kMargin, kMargin, w - kMargin, h - kMargin};
  const auto cardSdf = [&](float x, float y) {
    return RoundedRect(x, y, card.left, card.top, card.right, card.bottom, kRadius);
  };
  // Sampling the card's distance at y - 3 moves the shadow 3 pixels down. It must precede the
  // card, which then covers its inner part.
  c.Glow(
      {0, 0, w, h}, [&](float x, float y) { return cardSdf(x, y - 3); }, palette::kShadow, kMargin,
      0.6f);
  c.Fill(card, cardSdf, [&](float x, float y) {
    // The gradient is centred at 20% of the height and measured in fractions of the card's canvas,
    // so it stretches with the size. At the bottom centre dy is 0.8, t reaches 1.2 and is clamped
    // to the dark end.
    const float dx = (x - w * 0.5f) / w, dy = (y - h * 0.2f) / h;
    const float t = Clamp01(std::sqrt(dx * dx * 1.6f + dy * dy) * 1.5f);
    // The same small offset goes to all three channels, which roughens the gradient without
    // tinting it.
    const float g = 0.006f * (Grain(int(x), int(y), 7) - 0.5f);
    const Colour base = Mix(Rgb(0x2D343D), Rgb(0x111316), t);
    return Colour{base.r + g, base.g + g, base.b + g, 1.0f};
  });
  Rim(c, card, kRadius, 1.5f, WithAlpha(palette::kAccent, 0.35f));

  const float cx = w * 0.5f;
  const TextStyle title{Fonts().display.get(), 132.0f, 0.06f};
  DrawText(c, Capitals(kProductName), cx, 64, title, TextAlign::kCentre, palette::kInk, 28.0f,
           0.35f);
  DrawText(c, "HEADPHONE CORRECTION EQUALISER", cx, 184, {Fonts().plain.get(), 28.0f, 0.12f},
           TextAlign::kCentre, palette::kAccent);

  Illustration(c, {70, 236, w - 70, 486});

  const TextStyle body{Fonts().plain.get(), 26.0f, 0.04f};
  DrawText(c, "Twelve bands, a measured response, one flat line", cx, 514, body, TextAlign::kCentre,
           palette::kInk);
  const TextStyle small{Fonts().plain.get(), 22.0f, 0.06f};
  DrawText(c, "Click the Q badge to close", cx, 552, small, TextAlign::kCentre, palette::kCaption);
  // The bottom texts hang from the canvas's lower edge and sit 50 in from either side, so they
  // follow a change of size; the lines above use fixed heights.
  DrawText(c, std::string("VERSION ") + kProductVersion + "  CLAP", 50, h - 56, small,
           TextAlign::kLeft, palette::kCaption);
  DrawText(c, Capitals(kProductVendor), w - 50, h - 58, {Fonts().display.get(), 30.0f, 0.2f},
           TextAlign::kRight, palette::kInk);
}
