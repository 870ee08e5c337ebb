#pragma once
// The equaliser's summed magnitude response, designed by the plug-in's own band code: what a set of
// bands does, and its peak, from which the output gain that keeps a full-scale sine at or below
// full scale follows.

#include "correction/BandPlan.h"
#include "dsp/BandFilter.h"

// The band as the plug-in designs it, with the plug-in's own coefficient code.
BandFilter DesignBand(const BandSetting& band, double sampleRate);

// Magnitude in dB of one band at frequency (Hz); 0 for a band that is off.
double BandResponseDb(const BandSetting& band, double sampleRate, double frequency);

// Sum of all bands' magnitudes in dB.
double CurveDb(const BandSetting (&bands)[kBandCount], double sampleRate, double frequency);

// The highest point of the summed curve from 0 Hz to half the sample rate.
double CurvePeakDb(const BandSetting (&bands)[kBandCount], double sampleRate);
