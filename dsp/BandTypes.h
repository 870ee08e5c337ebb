#pragma once
// The filter types that the outer bands' type switches select. Band 1's switch reads the way it
// works ("TipoF1": 0 peaking, 1 low shelf); band 12's is the other way round ("TipoF12": 0 high
// shelf, 1 peaking), which saved states and presets rely on. Every mapping of those values goes
// through these functions.

#include "dsp/BandFilter.h"

constexpr BandType Band1Type(bool switchOn) {
  return switchOn ? kLowShelf : kPeaking;
}

constexpr BandType Band12Type(bool switchOn) {
  return switchOn ? kPeaking : kHighShelf;
}

// The switch positions that select type (a type the switch cannot select reads as off).
constexpr bool Band1SwitchFor(BandType type) {
  return Band1Type(true) == type;
}

constexpr bool Band12SwitchFor(BandType type) {
  return Band12Type(true) == type;
}
