#pragma once
// Lettering of the artwork in the fonts the plug-in carries, drawn from their outlines with
// FreeType (unhinted, so the result is the same on every machine with the same font files).

#include "img/artwork/Canvas.h"

#include <memory>
#include <string>

enum class TextAlign { kLeft, kCentre, kRight };

class Typeface;

// The two faces the artwork is lettered in; both must be loaded before anything is painted.
struct Typefaces {
  std::shared_ptr<Typeface> plain;   // captions and small print
  std::shared_ptr<Typeface> display; // the product's name
};
// False, with a message on stderr, when a font file cannot be read.
bool LoadTypefaces(const char* plainPath, const char* displayPath);
const Typefaces& Fonts();

struct TextStyle {
  const Typeface* face;
  float size;            // em height, pixels
  float tracking = 0.0f; // extra space after each glyph, in ems
};

// ASCII letters in upper case, for lettering set in capitals.
std::string Capitals(const std::string& text);

float TextWidth(const std::string& text, const TextStyle& style);
float CapHeight(const TextStyle& style);

// x is the left edge, the centre or the right edge by align; y is the top of the capitals. A
// glow of radius > 0 lays a soft halo of the same colour under the letters.
void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
              TextAlign align, const Colour& colour, float glowRadius = 0.0f,
              float glowStrength = 0.0f);

// Reading upwards, the capitals centred on (cx, cy).
void DrawUpwardText(Canvas& canvas, const std::string& text, float cx, float cy,
                    const TextStyle& style, const Colour& colour);
