#pragma once
// Reader of the parametric-EQ text files that headphone correction is exchanged in: AutoEq's
// ParametricEQ.txt and GraphicEQ lines, Equalizer APO's "Preamp:", "Filter:" and "GraphicEQ:"
// lines, REW's filter-settings export.
// Widths are converted the way Equalizer APO designs its biquads, so that the equaliser's
// cookbook bands reproduce the file's curve exactly.

#include "correction/GraphicEq.h"

#include <string>
#include <vector>

enum class FilterKind { Peaking, LowShelf, HighShelf };

// One filter as this equaliser's bands take it: the frequency is the design frequency (a corner
// frequency already moved to the centre) and the width is the cookbook Q.
struct ParametricFilter {
  FilterKind kind;
  double frequency;
  double gain;
  double q;
  int line;
};

struct ParametricEq {
  double preamp = 0.0;
  int preampLine = 0;                    // the last "Preamp:" line, 0 when there is none
  std::vector<ParametricFilter> filters; // enabled filters in file order
  std::vector<GraphicCurve> graphics;    // GraphicEQ lines, which add up
};

// Faults in the input: the first one is the error, or with lenient every one becomes a warning
// that says what was dropped.
struct Diagnostics {
  bool lenient = false;
  std::vector<std::string> warnings;
  std::string error;

  // Returns true when the caller may go on without the faulty piece.
  bool Fault(int line, const std::string& what, const std::string& dropped);
};

struct ParametricSettings {
  double sampleRate; // a bandwidth in octaves becomes a Q at this rate
  char channel;      // 'L' or 'R' picks a per-channel section, 0 accepts none
};

// Parses the whole text of a file. False with diag.error set on the first fault, unless lenient.
bool ParseParametric(const std::string& text, const ParametricSettings& settings, ParametricEq& eq,
                     Diagnostics& diag);

// The conversions, exposed for their tests.
double QFromShelfSlope(double slope, double gain);
double QFromOctaves(double octaves, double frequency, double sampleRate);
double CentreFromCorner(double corner, double gain, double slope, FilterKind kind);
