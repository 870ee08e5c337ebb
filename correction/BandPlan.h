#pragma once
// Places the filters of a parametric file on the equaliser's twelve bands: the low shelf on
// band 1, the high shelf on band 12, the peaking filters in order of frequency on bands 2 to 11
// (and on 1 or 12 when no shelf takes them). What the bands cannot take exactly is placed as
// near as the ranges allow, or left out, and listed: the fit starts from there.

#include "correction/ParametricEq.h"
#include "dsp/BandFilter.h"

#include <string>
#include <vector>

const int kBandCount = 12;

struct ParamRange {
  double min;
  double max;
};

// The plug-in's ranges in its own units, as it reports them; frequency.max also keeps the bands
// below the plug-in's design limit at the rendering rate.
struct BandLimits {
  ParamRange frequency;
  ParamRange gain;
  ParamRange q;
  ParamRange out;
};

struct BandSetting {
  bool on = false;
  FilterKind kind = FilterKind::Peaking;
  double frequency = 0.0;
  double gain = 0.0;
  double q = 0.0;
};

// A line of the file that the bands do not reproduce exactly, and why.
struct Misfit {
  int line;
  std::string what;
};

struct BandPlan {
  BandSetting bands[kBandCount]; // band N at N - 1; bands left off are unused
  double out = 0.0;
  std::vector<Misfit> misfits; // empty when the plan is the file exactly
};

// The plug-in's filter type of a kind, and back (every type has its kind).
BandType FilterType(FilterKind kind);
FilterKind KindOf(BandType type);

void PlanBands(const ParametricEq& eq, const BandLimits& limits, BandPlan& plan);
