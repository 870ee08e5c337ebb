#pragma once
// Least-squares fit of the twelve bands to a magnitude curve, for what they cannot take exactly:
// filters outside the parameters' ranges, more filters than bands, a second shelf of one kind,
// graphic curves and measurements. Levenberg-Marquardt over a logarithmic grid from 20 Hz to
// 20 kHz (or the design limit at low rates), every parameter kept inside its range. No threads and
// a fixed order of work: the same curve gives the same bands on every machine.

#include "correction/BandPlan.h"

#include <functional>

// The level in dB that the bands should make at a frequency in Hz.
using LevelAt = std::function<double(double frequency)>;

struct Deviation {
  double maxDb = 0.0; // largest |bands + out - target|
  double atHz = 0.0;  // where it is
  double rmsDb = 0.0; // over a logarithmic frequency axis
};

// How far the bands and out of plan are from target, from 20 Hz to 20 kHz at a finer spacing
// than the fit's grid, so that what falls between its points is seen too.
Deviation MeasureDeviation(const BandPlan& plan, double sampleRate, const LevelAt& target);

// What the fit may move besides the bells' three values and the shelves' frequency and gain.
struct FitFreedom {
  bool out;            // "out" takes part; otherwise it stays
  double shelfQ = 0.0; // above 0, every shelf has this Q and keeps it; 0 lets the fit move it
};

// Starts from the bands of plan, switches on every band that is off (each placed first on the
// largest error left) and fits all twelve. The peaking bands end in order of frequency.
void FitBands(const LevelAt& target, const BandLimits& limits, double sampleRate,
              const FitFreedom& freedom, BandPlan& plan);
