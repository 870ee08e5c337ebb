#pragma once
// The curve colours, shared by the response graph and its legend.

#include "graphics/IGraphicsStructs.h"

constexpr IColor kGraphColourEQ(0xFF59958E);
constexpr IColor kGraphColourTarget(0xFF8C8C8C);
constexpr IColor kGraphColourFRyEQ(0xFFA4A88A);
constexpr IColor kGraphColourFR(0xFF704455);

// The editor's face for the graph's texts.
constexpr const char* kGraphFace = "Bahnschrift";
