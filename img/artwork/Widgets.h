#pragma once
// Building blocks shared by the artwork: raised keys, recessed wells and displays, lights,
// surface grain. Boxes are in the canvas's pixels.

#include "img/artwork/Canvas.h"

// The panel's colours.
namespace palette {
const Colour kAccent = Rgb(0x5FD6C6);    // lit teal, a brighter kin of the EQ curve
const Colour kAccentDim = Rgb(0x1D3B38); // unlit teal
const Colour kAmber = Rgb(0xF0A93C);
const Colour kRed = Rgb(0xE5534B);
const Colour kInk = Rgb(0xE6EAEE);     // light lettering
const Colour kCaption = Rgb(0x8A929C); // engraved captions
const Colour kShadow = Rgb(0x000000);
} // namespace palette

// Deterministic grain in 0..1.
float Grain(int x, int y, int seed);

// A raised rounded key with shadow, vertical gradient face, top highlight and dark rim.
void Key(Canvas& c, const Box& b, float radius, const Colour& top, const Colour& bottom);
// The key's shadow and the key without it.
void KeyShadow(Canvas& c, const Box& b, float radius);
void KeyFace(Canvas& c, const Box& b, float radius, const Colour& top, const Colour& bottom);

// A recessed rounded field: dark fill, inner shadow at the top, a faint lit lip at the bottom.
void Well(Canvas& c, const Box& b, float radius, const Colour& fill);

// A round light of radius r: glow, body and a small specular highlight when lit.
void Light(Canvas& c, float cx, float cy, float r, const Colour& colour, bool lit);

// A rounded outline of the given width just inside b.
void Rim(Canvas& c, const Box& b, float radius, float width, const Colour& colour);
