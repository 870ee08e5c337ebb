#pragma once
// The exact magnitude of one band's biquad, evaluated on the unit circle from its stored
// coefficients: what the band does to a sine, for curves drawn or summed outside the audio loop.

#include "plugin/dsp/EQ_filter.h"

// |H| in dB at frequency (Hz) for the band's sample rate; the band's enable state is the caller's.
double BandMagnitudeDb(const EQ_filter& band, double frequency);
