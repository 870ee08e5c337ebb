#pragma once
// The exact magnitude of one band's biquad, evaluated on the unit circle from its stored
// coefficients: what the band does to a sine, for curves drawn or summed outside the audio loop.

#include "dsp/BandFilter.h"

// |H| in dB at frequency (Hz) for the band's sample rate; the band's enable state is the caller's.
double BandMagnitudeDb(const BandFilter& band, double frequency);

// sin²(πf / Fs), the phase term of the cookbook's form of the same magnitude; one value serves
// every band of one rate.
double BandPhi(double sampleRate, double frequency);

// |H| in dB through the cookbook's form, from φ = BandPhi(the band's rate, f): the one the
// response graph sums over its points, with two logarithms and no complex arithmetic.
double BandMagnitudeDbAtPhi(const BandFilter& band, double phi);

// |H|² through the same form, for sums that take one logarithm per point (the fit's).
double BandPowerAtPhi(const BandFilter& band, double phi);
