// The editor's background, laid out under its controls: the graph screen at the top, twelve band
// columns with knob wells and a value display strip under each knob row, the response and output
// section on the right, the wordmark and the splash badge at the bottom. Positions are the
// editor's full-scale units.

#include "img/artwork/Artwork.h"
#include "img/artwork/Shapes.h"
#include "img/artwork/Text.h"
#include "img/artwork/Widgets.h"
#include "product/ProductInfo.h"

#include <string>

namespace {

constexpr int kWidth = 1600, kHeight = 1054;
constexpr int kGraphBottom = 640;
constexpr int kBands = 12;
constexpr float kKnobRows[3] = {686, 790, 894}; // top of each knob row
// The displays hold the value labels with the room their lettering takes below the label areas.
constexpr Box kDisplays[3] = {{44, 757, 1404, 791}, {44, 861, 1404, 895}, {44, 965, 1404, 997}};
constexpr Box kSection{1414, 644, 1596, 1050};

float BandX(int i) {
  return 54.0f + 114.0f * float(i);
}

float Sdf(const Box& b, float radius, float x, float y) {
  return RoundedRect(x, y, b.left, b.top, b.right, b.bottom, radius);
}

TextStyle CaptionStyle() {
  return {Fonts().plain.get(), 22.0f, 0.05f};
}

// Engraved lettering: a dark shadow a unit below.
void Caption(Canvas& c, const std::string& text, float x, float y, TextAlign align,
             const Colour& ink = palette::kCaption) {
  DrawText(c, text, x, y + 1, CaptionStyle(), align, WithAlpha(palette::kShadow, 0.8f));
  DrawText(c, text, x, y, CaptionStyle(), align, ink);
}

void GraphScreen(Canvas& c) {
  const Box screen{0, 0, kWidth, kGraphBottom};
  c.Fill(
      screen, [](float, float) { return -1.0f; },
      [](float x, float y) {
        // Lit from above the middle, falling off towards the corners.
        const float dx = (x - kWidth * 0.5f) / (kWidth * 0.5f), dy = y / kGraphBottom;
        const float light = 1.0f - 0.35f * dx * dx - 0.25f * dy;
        const Colour base = Mix(Rgb(0x2A3038), Rgb(0x1B1F24), dy);
        const float g = 0.006f * (Grain(int(x), int(y), 1) - 0.5f);
        return Colour{base.r * light + g, base.g * light + g, base.b * light + g, 1.0f};
      });
  // Faint lines every 6 dB between the graph's own lines at 0 and +-12 dB.
  for (const int db : {-24, -18, -6, 6, 18, 24}) {
    const float y = std::trunc(320.0f - float(db) * 13.3f) + 0.5f;
    c.Fill(
        {0, y - 2, kWidth, y + 2}, [&](float, float py) { return std::fabs(py - y) - 0.5f; },
        WithAlpha(Rgb(0xFFFFFF), 0.035f));
  }
  // The legend's plate, behind the four rows and their switches.
  const Box legend{1342, 12, 1590, 204};
  c.Fill(
      legend, [&](float x, float y) { return Sdf(legend, 10, x, y); },
      WithAlpha(Rgb(0x0C0E10), 0.45f));
  Rim(c, legend, 10, 1.0f, WithAlpha(Rgb(0xFFFFFF), 0.06f));
  // The screen's edge: a dark bevel against the panel below.
  c.Fill(
      {0, kGraphBottom - 3, kWidth, kGraphBottom + 4},
      [](float, float y) { return std::fabs(y - (kGraphBottom + 0.5f)) - 1.5f; }, Rgb(0x08090A));
  c.Fill(
      {0, kGraphBottom + 1, kWidth, kGraphBottom + 4},
      [](float, float y) { return std::fabs(y - (kGraphBottom + 2.5f)) - 0.5f; },
      WithAlpha(Rgb(0xFFFFFF), 0.07f));
}

void PanelSurface(Canvas& c) {
  const Box panel{0, kGraphBottom + 2, kWidth, kHeight};
  // Brushed: grain stretched along x.
  c.Fill(
      panel, [](float, float) { return -1.0f; },
      [](float x, float y) {
        const float t = (y - kGraphBottom) / (kHeight - kGraphBottom);
        const Colour base = Mix(Rgb(0x26292E), Rgb(0x191B1E), t);
        const float streak = 0.010f * (Grain(int(x) / 23, int(y), 2) - 0.5f) +
                             0.006f * (Grain(int(x), int(y), 3) - 0.5f);
        return Colour{base.r + streak, base.g + streak, base.b + streak, 1.0f};
      });
}

// An engraved line from (x0, y0) to (x1, y1), horizontal or vertical: a dark groove beside a lit
// edge.
void Groove(Canvas& c, float x0, float y0, float x1, float y1) {
  const bool vertical = x0 == x1;
  const float lx = vertical ? 1.0f : 0.0f, ly = vertical ? 0.0f : 1.0f;
  const Box box{x0 - 2, y0 - 2, x1 + 3, y1 + 3};
  c.Fill(
      box, [&](float x, float y) { return Segment(x, y, x0, y0, x1, y1, 0.5f); },
      WithAlpha(palette::kShadow, 0.55f));
  c.Fill(
      box,
      [&](float x, float y) { return Segment(x, y, x0 + lx, y0 + ly, x1 + lx, y1 + ly, 0.5f); },
      WithAlpha(Rgb(0xFFFFFF), 0.05f));
}

// A raised section plate with a soft shadow, lit lip and dark rim.
void Section(Canvas& c, const Box& b) {
  const Box shadow{b.left, b.top + 3, b.right, b.bottom + 3};
  c.Glow(
      {b.left - 10, b.top - 10, b.right + 10, b.bottom + 14},
      [&](float x, float y) { return Sdf(shadow, 10, x, y); }, palette::kShadow, 8.0f, 0.45f);
  const float h = b.bottom - b.top;
  c.Fill(
      b, [&](float x, float y) { return Sdf(b, 10, x, y); },
      [&](float x, float y) {
        const Colour base = Mix(Rgb(0x2C3036), Rgb(0x202327), Clamp01((y - b.top) / h));
        const float g = 0.008f * (Grain(int(x) / 17, int(y), 4) - 0.5f);
        return Colour{base.r + g, base.g + g, base.b + g, 1.0f};
      });
  c.Fill(
      b,
      [&](float x, float y) {
        const float d = Sdf(b, 10, x, y);
        return std::max(std::max(d, -1.2f - d), y - (b.top + 14));
      },
      WithAlpha(Rgb(0xFFFFFF), 0.10f));
  Rim(c, b, 10, 1.0f, WithAlpha(palette::kShadow, 0.75f));
}

// The recess a knob sits in, with ticks at the two ends of its travel.
void KnobWell(Canvas& c, float cx, float cy) {
  const Box box{cx - 42, cy - 42, cx + 42, cy + 42};
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx, cy + 1, 33.5f); },
      WithAlpha(Rgb(0xFFFFFF), 0.05f));
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx, cy, 33.5f); },
      [&](float, float y) {
        return Mix(Rgb(0x0E0F11), Rgb(0x1B1D21), Clamp01((y - cy + 33) / 67));
      });
  for (const float a : {-0.75f * kPi, 0.75f * kPi}) {
    const float sx = std::sin(a), sy = -std::cos(a);
    c.Fill(
        box,
        [&](float x, float y) {
          return Segment(x, y, cx + sx * 35.5f, cy + sy * 35.5f, cx + sx * 40, cy + sy * 40, 0.9f);
        },
        WithAlpha(palette::kCaption, 0.8f));
  }
}

void BandColumns(Canvas& c) {
  // Grooves between the columns, from the band keys down to the last display.
  for (int i = 1; i < kBands; ++i)
    Groove(c, BandX(i) - 13, kGraphBottom + 10, BandX(i) - 13, kDisplays[2].bottom);
  for (int i = 0; i < kBands; ++i) {
    KeyShadow(c, BandKeyBox(BandX(i), 646), 7);
    PaintBandKey(c, BandX(i), 646, false);
    for (const float row : kKnobRows)
      KnobWell(c, BandX(i) + 44, row + 36);
  }
  for (const Box& display : kDisplays) {
    Well(c, display, 6, Rgb(0x0B0C0E));
    // Short marks between the columns along the display's edges, clear of the lettering.
    for (int i = 1; i < kBands; ++i) {
      const float x = BandX(i) - 13;
      for (const float y : {display.top + 3, display.bottom - 7})
        c.Fill(
            {x - 2, y - 1, x + 2, y + 5},
            [&](float px, float py) { return Segment(px, py, x, y, x, y + 4, 0.5f); },
            WithAlpha(Rgb(0xFFFFFF), 0.12f));
    }
  }
  const char* rows[3] = {"FREQ", "GAIN", "Q"};
  for (int row = 0; row < 3; ++row) {
    const float cy = kKnobRows[row] + 36;
    DrawUpwardText(c, rows[row], 22, cy + 1, CaptionStyle(), WithAlpha(palette::kShadow, 0.8f));
    DrawUpwardText(c, rows[row], 21, cy, CaptionStyle(), palette::kCaption);
  }
}

void ResponseSection(Canvas& c) {
  Section(c, kSection);
  const float cx = (kSection.left + kSection.right) * 0.5f, left = 1428;
  Caption(c, "HEADPHONE RESPONSE", cx, 660, TextAlign::kCentre, palette::kInk);
  Groove(c, 1426, 688, 1584, 688);
  Caption(c, "SEPARATOR", left, 702, TextAlign::kLeft);
  Caption(c, "TARGET LEVEL", left, 782, TextAlign::kLeft);
  PaintTargetWell(c, 1428, 804);
  Groove(c, 1426, 862, 1584, 862);
  Caption(c, "RESPONSE FILE", left, 894, TextAlign::kLeft);
  Groove(c, 1426, 970, 1584, 970);
  Caption(c, "OUTPUT", left, 991, TextAlign::kLeft);
  // A lit display behind the output level, which is written in dark ink.
  const Box lcd{1500, 982, 1592, 1015};
  Well(c, {lcd.left - 2, lcd.top - 2, lcd.right + 2, lcd.bottom + 2}, 5, Rgb(0x0D0E10));
  c.Glow(
      {lcd.left - 8, lcd.top - 8, lcd.right + 8, lcd.bottom + 8},
      [&](float x, float y) { return Sdf(lcd, 3, x, y); }, Rgb(0x9BE15D), 5.0f, 0.18f);
  c.Fill(
      lcd, [&](float x, float y) { return Sdf(lcd, 3, x, y); },
      [&](float x, float y) {
        const float t = Clamp01((y - lcd.top) / (lcd.bottom - lcd.top));
        const float dots = 0.03f * float((int(x) + int(y)) % 2);
        const Colour base = Mix(Rgb(0xB4EA7A), Rgb(0x86C94F), t);
        return Colour{base.r - dots, base.g - dots, base.b - dots, 1.0f};
      });
  // The fader's slot and its scale; the handle's centre travels from 1440 to 1568.
  const Box slot{1434, 1029, 1574, 1035};
  Well(c, slot, 3, Rgb(0x050606));
  for (int k = 0; k <= 8; ++k) {
    const float x = 1440.0f + 16.0f * float(k);
    const float len = k % 4 == 0 ? 6.0f : 3.5f;
    c.Fill(
        {x - 2, 1036, x + 2, 1048},
        [&](float px, float py) { return Segment(px, py, x, 1040, x, 1040 + len, 0.7f); },
        WithAlpha(palette::kCaption, 0.8f));
  }
}

void Footer(Canvas& c) {
  // The badge that shows the splash screen when clicked (the spot 176..212 x 1012..1048).
  const float bx = 194, by = 1030;
  const Box box{bx - 24, by - 24, bx + 24, by + 24};
  c.Glow(
      box, [&](float x, float y) { return Circle(x, y, bx, by + 2, 16.5f); }, palette::kShadow,
      5.0f, 0.5f);
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, bx, by, 16.5f); },
      [&](float, float y) {
        return Mix(Rgb(0x30353B), Rgb(0x1A1D20), Clamp01((y - (by - 16)) / 32.0f));
      });
  const auto ring = [&](float x, float y) { return std::fabs(Circle(x, y, bx, by, 14.5f)) - 0.9f; };
  c.Glow(box, ring, palette::kAccent, 4.0f, 0.3f);
  c.Fill(box, ring, palette::kAccent);
  const TextStyle mark{Fonts().display.get(), 26.0f};
  DrawText(c, "Q", bx, by - CapHeight(mark) * 0.5f, mark, TextAlign::kCentre, palette::kInk, 4.0f,
           0.5f);

  const TextStyle word{Fonts().display.get(), 36.0f, 0.08f};
  const float capTop = by - CapHeight(word) * 0.5f, baseline = capTop + CapHeight(word);
  const std::string name = Capitals(kProductName);
  DrawText(c, name, 226, capTop + 1, word, TextAlign::kLeft, WithAlpha(palette::kShadow, 0.8f));
  DrawText(c, name, 226, capTop, word, TextAlign::kLeft, palette::kInk);
  const TextStyle tag{Fonts().plain.get(), 20.0f, 0.08f};
  DrawText(c, "HEADPHONE CORRECTION EQ", 238 + TextWidth(name, word), baseline - CapHeight(tag),
           tag, TextAlign::kLeft, palette::kAccent);
}

} // namespace

void PaintBackground(Canvas& c, int) {
  GraphScreen(c);
  PanelSurface(c);
  BandColumns(c);
  ResponseSection(c);
  Footer(c);
}
