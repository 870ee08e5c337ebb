#pragma once
// What is left of the cascade once its input has gone silent: how long its histories take to die
// away, and the step that lets it sleep when they have.

#include <cstdint>

#include "dsp/BandCascade.h"

// The level below which a history value counts as gone: -300 dB of full scale.
constexpr double kTailFloor = 1e-15;

// Any thread: frames until an impulse into the bands that run has decayed below kTailFloor,
// summed over the bands (a cascade's response lasts as long as its parts' together); 0 when
// bypassed or no band runs, and kInfiniteTail for a band whose poles do not lie inside the unit
// circle.
constexpr uint32_t kInfiniteTail = 2147483647u;
uint32_t CascadeTailFrames(const BandFilter* bands, const uint8_t* bandOn, bool bypass);

// Audio thread: true when every history of the bands that run is zero, so that silence in gives
// silence out (bypassed: always).
bool CascadeIsSilent(const BandFilter* bands, const uint8_t* bandOn, bool bypass);

// Audio thread, after a silent input: when every history of the bands that run lies below floor,
// zeroes them and returns true. Bands that do not run keep theirs, as they would running on.
bool SettleCascade(BandFilter* bands, const uint8_t* bandOn, bool bypass, double floor);
