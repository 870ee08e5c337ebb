#pragma once
// A small stroke font of capitals, digits and a little punctuation for the artwork's captions:
// glyphs are polylines on a grid 6 units high, drawn as round-ended strokes. Lower case is drawn
// as capitals.

#include "img/artwork/Canvas.h"

#include <string>

enum class TextAlign { kLeft, kCentre, kRight };

struct TextStyle {
  float capHeight;       // pixels
  float stroke;          // stroke width, pixels
  float tracking = 0.0f; // extra space between glyphs, in grid units
};

float TextWidth(const std::string& text, const TextStyle& style);

// x is the left edge, the centre or the right edge by align; y is the top of the capitals.
void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour);

// A halo around the same text, for lit lettering.
void GlowText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour, float radius, float strength);
