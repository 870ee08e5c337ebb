#pragma once
// A headphone correction from a file, as settings of the twelve bands and "out": a parametric or
// GraphicEQ file, mapped exactly where the bands can take it and fitted where they cannot, or a
// measurement fitted with all twelve bands. Runs on the caller's thread; a fit takes tens of
// milliseconds, so the plug-in calls this on the main thread, never the audio thread.

#include "correction/BandFit.h"
#include "correction/BandPlan.h"

#include <string>
#include <vector>

// Largest deviation a fit may leave without being an error, unless settings say otherwise.
const double kDefaultMaxDeviationDb = 0.1;

struct CorrectionSettings {
  double sampleRate; // the rate the bands run at: widths in octaves and the band limit follow it
  char channel = 0;  // 'L' or 'R' picks a per-channel section of the file, 0 accepts none
  double maxDeviationDb = kDefaultMaxDeviationDb;
  bool lenient = false; // drop unreadable lines and accept any fit, each with a warning
};

struct Correction {
  BandPlan plan;
  bool fitted = false;
  Deviation deviation; // of the fit; zero for an exact mapping
  std::vector<std::string> warnings;
  std::string error; // one line, naming the file's lines where it can

  // "fitted ..." or "exact" with the deviation: what a status line or a note says.
  std::string Summary() const;
};

// "largest deviation 0.012 dB at 2566 Hz, RMS 0.003 dB".
std::string DeviationText(const Deviation& deviation);

// Parametric EQ or GraphicEQ text. False with correction.error when it cannot be applied.
bool CorrectionFromFile(const std::string& text, const CorrectionSettings& settings,
                        const BandLimits& limits, Correction& correction);

// An AutoEq-style measurement CSV. "out" takes the preamp that leaves no frequency boosted.
bool CorrectionFromMeasurement(const std::string& text, const CorrectionSettings& settings,
                               const BandLimits& limits, Correction& correction);

// Whether text holds parametric or GraphicEQ lines (and so is no measurement), by its content.
bool HoldsCorrectionLines(const std::string& text);

// The bands as a ParametricEQ.txt that AutoEq's users and Equalizer APO read, and that reads
// back to the same bands; bands that are off are left out.
std::string ExportParametric(const BandSetting (&bands)[kBandCount], double out);
