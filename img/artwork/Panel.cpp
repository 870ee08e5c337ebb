// The editor's background, laid out under its controls: the graph screen at the top, twelve band
// columns with knob wells and value displays, the response and output section on the right, the
// wordmark and the splash badge at the bottom. Positions are the editor's full-scale units.

#include "img/artwork/Artwork.h"
#include "img/artwork/Shapes.h"
#include "img/artwork/StrokeFont.h"
#include "img/artwork/Widgets.h"

#include <string>

namespace {

constexpr int kWidth = 1600, kHeight = 1054;
constexpr int kGraphBottom = 640;
constexpr int kBands = 12;
constexpr float kKnobRows[3] = {686, 790, 894};  // top of each knob row
constexpr float kLabelRows[3] = {760, 864, 968}; // top of each value label row

float BandX(int i) {
  return 54.0f + 114.0f * float(i);
}

float Sdf(const Box& b, float radius, float x, float y) {
  return RoundedRect(x, y, b.left, b.top, b.right, b.bottom, radius);
}

const TextStyle kCaptionStyle{11.0f, 1.9f, 0.8f};

void Caption(Canvas& c, const std::string& text, float x, float y, TextAlign align) {
  DrawText(c, text, x, y + 1, kCaptionStyle, align, WithAlpha(palette::kShadow, 0.8f));
  DrawText(c, text, x, y, kCaptionStyle, align, palette::kCaption);
}

void GraphScreen(Canvas& c) {
  const Box screen{0, 0, kWidth, kGraphBottom};
  c.Fill(
      screen, [](float, float) { return -1.0f; },
      [](float x, float y) {
        // Lit from above the middle, falling off towards the corners.
        const float dx = (x - kWidth * 0.5f) / (kWidth * 0.5f), dy = y / kGraphBottom;
        const float light = 1.0f - 0.35f * dx * dx - 0.25f * dy;
        const Colour base = Mix(Rgb(0x303741), Rgb(0x20252B), dy);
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
        const Colour base = Mix(Rgb(0x23262B), Rgb(0x17191C), t);
        const float streak = 0.010f * (Grain(int(x) / 23, int(y), 2) - 0.5f) +
                             0.006f * (Grain(int(x), int(y), 3) - 0.5f);
        return Colour{base.r + streak, base.g + streak, base.b + streak, 1.0f};
      });
}

// An engraved line: a dark groove over a lit edge.
void Divider(Canvas& c, float left, float right, float y) {
  c.Fill(
      {left, y - 2, right, y + 2}, [&](float, float py) { return std::fabs(py - y) - 0.5f; },
      WithAlpha(palette::kShadow, 0.6f));
  c.Fill(
      {left, y - 1, right, y + 3}, [&](float, float py) { return std::fabs(py - y - 1) - 0.5f; },
      WithAlpha(Rgb(0xFFFFFF), 0.06f));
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
        const Colour base = Mix(Rgb(0x2A2E34), Rgb(0x1F2226), Clamp01((y - b.top) / h));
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

// The recess a knob sits in, with a scale of dots beyond its arc.
void KnobWell(Canvas& c, float cx, float cy) {
  const Box box{cx - 44, cy - 44, cx + 44, cy + 44};
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx, cy + 1, 35.5f); },
      WithAlpha(Rgb(0xFFFFFF), 0.05f));
  c.Fill(
      box, [&](float x, float y) { return Circle(x, y, cx, cy, 35.5f); },
      [&](float, float y) {
        const float t = Clamp01((y - (cy - 35)) / 70.0f);
        return Mix(Rgb(0x0E0F11), Rgb(0x1A1C20), t);
      });
  for (int k = 0; k <= 10; ++k) {
    const float a = -0.75f * kPi + 1.5f * kPi * float(k) / 10.0f;
    const float r = 37.5f, px = cx + r * std::sin(a), py = cy - r * std::cos(a);
    const bool major = k == 0 || k == 10;
    c.Fill(
        box, [&](float x, float y) { return Circle(x, y, px, py, major ? 1.5f : 1.0f); },
        WithAlpha(palette::kCaption, major ? 0.9f : 0.6f));
  }
}

void BandColumns(Canvas& c) {
  for (int i = 0; i < kBands; ++i) {
    const float x = BandX(i);
    const bool typeSwitch = i == 0 || i == kBands - 1;
    Section(c, {x - 8, kGraphBottom + 3, x + 96, typeSwitch ? 1048.0f : 1002.0f});
    for (int row = 0; row < 3; ++row) {
      KnobWell(c, x + 44, kKnobRows[row] + 36);
      Well(c, {x + 2, kLabelRows[row] - 1, x + 86, kLabelRows[row] + 26}, 5, Rgb(0x0D0E10));
    }
  }
  const char* rows[3] = {"FREQ", "GAIN", "Q"};
  for (int row = 0; row < 3; ++row)
    Caption(c, rows[row], 23, kKnobRows[row] + 30, TextAlign::kCentre);
  Caption(c, "TYPE", 23, 1012, TextAlign::kCentre);
}

void ResponseSection(Canvas& c) {
  Section(c, {1410, kGraphBottom + 3, 1594, 1048});
  Caption(c, "HEADPHONE", 1502, 662, TextAlign::kCentre);
  Caption(c, "RESPONSE", 1502, 680, TextAlign::kCentre);
  Divider(c, 1424, 1580, 702);
  Caption(c, "SEPARATOR", 1428, 709, TextAlign::kLeft);
  Caption(c, "TARGET LEVEL", 1428, 789, TextAlign::kLeft);
  Divider(c, 1424, 1580, 870);
  Caption(c, "FILE", 1428, 901, TextAlign::kLeft);
  Caption(c, "OUTPUT", 1428, 991, TextAlign::kLeft);
  // A lit display behind the output level, which is written in dark ink.
  const Box lcd{1522, 983, 1592, 1011};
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
    const float len = k % 4 == 0 ? 5.0f : 3.0f;
    c.Fill(
        {x - 2, 1015, x + 2, 1025},
        [&](float px, float py) { return Segment(px, py, x, 1024 - len, x, 1024, 0.6f); },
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
  const TextStyle mark{14.0f, 2.6f};
  GlowText(c, "Q", bx, by - 7.5f, mark, TextAlign::kCentre, palette::kAccent, 4.0f, 0.3f);
  DrawText(c, "Q", bx, by - 7.5f, mark, TextAlign::kCentre, palette::kInk);

  const TextStyle word{17.0f, 2.8f, 1.4f};
  DrawText(c, "QUILLMOOR", 224, 1013, word, TextAlign::kLeft, WithAlpha(palette::kShadow, 0.8f));
  DrawText(c, "QUILLMOOR", 224, 1012, word, TextAlign::kLeft, palette::kInk);
  const TextStyle tag{8.0f, 1.5f, 1.2f};
  DrawText(c, "HEADPHONE CORRECTION EQ", 225, 1035, tag, TextAlign::kLeft, palette::kAccent);
}

} // namespace

void PaintBackground(Canvas& c, int) {
  GraphScreen(c);
  PanelSurface(c);
  BandColumns(c);
  ResponseSection(c);
  Footer(c);
}
