#pragma once
// Magnitude responses of rendered impulses, for holding the rendered equaliser against curves.

#include "tests/render/RunTool.h"

#include <vector>

// A one-sample impulse of kImpulseFrames frames on every channel.
const int kImpulseFrames = 1 << 17;
Audio Impulse(int channels, int sampleRate);

// Magnitude in dB of one channel's spectrum, per FFT bin.
std::vector<double> MagnitudeDb(const Audio& impulse, int channel);

// The spectrum's level at frequency, between its bins.
double AtFrequency(const std::vector<double>& db, double frequency, int sampleRate);
