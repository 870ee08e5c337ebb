/*
 * Turns a file's text into band settings, and band settings back into text. A parametric or
 * graphic file is parsed and mapped onto the bands, and the curve fit runs only if that mapping
 * leaves misfits; a measurement goes straight to the fit. Both paths reset the caller's Correction
 * first and set its error when they return false. settings.lenient decides whether a fit too far
 * off, or a peak that out cannot take back, is an error or a warning.
 */
#include "correction/Correction.h"

#include "correction/EqCurve.h"
#include "correction/Measurement.h"
#include "correction/Numbers.h"
#include "correction/ParametricEq.h"
#include "dsp/BandMagnitude.h"

#include <algorithm>

namespace {

// What the file itself does: its filters designed at their own values (even those outside the
// bands' ranges), its GraphicEQ curves and its preamp, added up in dB.
class FileCurve {
public:
  // Keeps a reference to eq, which must outlive the curve. The filters are designed once here, so
  // a call for a frequency only evaluates them.
  FileCurve(const ParametricEq& eq, double sampleRate) : mEq(eq) {
    for (const ParametricFilter& f : eq.filters) {
      BandFilter filter =
          DesignBand(BandSetting{true, f.kind, f.frequency, f.gain, f.q}, sampleRate);
      DesignAtSetFrequency(filter);
      mFilters.push_back(filter);
    }
  }

  double operator()(double frequency) const {
    // Filters in series multiply their responses, so their levels in dB add: a preamp of -6, a
    // filter at +4 and a curve at +1 make -1 dB.
    double level = mEq.preamp;
    for (const BandFilter& filter : mFilters)
      level += BandMagnitudeDb(filter, frequency);
    for (const GraphicCurve& curve : mEq.graphics)
      level += GraphicLevelDb(curve.points, frequency);
    return level;
  }

private:
  const ParametricEq& mEq;
  std::vector<BandFilter> mFilters;
};

std::string Misfits(const std::vector<Misfit>& misfits) {
  std::string text;
  for (const Misfit& m : misfits)
    text += (text.empty() ? "" : "; ") +
            (m.line > 0 ? "line " + std::to_string(m.line) + ": " : std::string()) + m.what;
  return text;
}

// The bands that a fit from nothing starts with: shelves at the ends, bells between.
BandPlan EmptyPlan() {
  BandPlan plan;
  plan.bands[0].kind = FilterKind::LowShelf;
  plan.bands[kBandCount - 1].kind = FilterKind::HighShelf;
  return plan;
}

} // namespace

std::string DeviationText(const Deviation& d) {
  return "largest deviation " + FormatNumber("%.3f dB", d.maxDb) + " at " +
         FormatNumber("%.0f Hz", d.atHz) + ", RMS " + FormatNumber("%.3f dB", d.rmsDb);
}

std::string Correction::Summary() const {
  if (!fitted)
    return "applied exactly";
  return "fitted: " + DeviationText(deviation);
}

bool CorrectionFromFile(const std::string& text, const CorrectionSettings& settings,
                        const BandLimits& limits, Correction& correction) {
  correction = Correction();
  Diagnostics diag;
  diag.lenient = settings.lenient;
  ParametricEq eq;
  const bool parsed =
      ParseParametric(text, ParametricSettings{settings.sampleRate, settings.channel}, eq, diag);
  correction.warnings = diag.warnings;
  if (!parsed) {
    correction.error = diag.error;
    return false;
  }
  BandPlan& plan = correction.plan;
  PlanBands(eq, limits, plan);
  // A graphic curve counts as a misfit whatever its shape, so a file that has one is fitted even
  // when its filters map exactly.
  for (const GraphicCurve& curve : eq.graphics)
    plan.misfits.push_back(Misfit{curve.line, "a graphic curve of " +
                                                  std::to_string(curve.points.size()) + " points"});
  // The curves were appended after the planner's entries; sorting restores the order of the file,
  // and a stable sort keeps entries of the same line as they came.
  std::stable_sort(plan.misfits.begin(), plan.misfits.end(),
                   [](const Misfit& a, const Misfit& b) { return a.line < b.line; });
  if (plan.misfits.empty())
    return true;

  // A file of graphic curves alone gives no filters to start from, so the fit starts from the
  // empty plan. out and the misfits are saved because the assignment replaces the whole plan.
  if (eq.filters.empty()) {
    const double out = plan.out;
    const std::vector<Misfit> misfits = plan.misfits;
    plan = EmptyPlan();
    plan.out = out;
    plan.misfits = misfits;
  }
  const FileCurve target(eq, settings.sampleRate);
  FitBands(target, limits, settings.sampleRate, FitFreedom{true}, plan);
  correction.fitted = true;
  correction.deviation = MeasureDeviation(plan, settings.sampleRate, target);
  if (correction.deviation.maxDb <= settings.maxDeviationDb)
    return true;
  const std::string what = Misfits(plan.misfits) + ": not reproduced within " +
                           FormatNumber("%g dB", settings.maxDeviationDb) +
                           "; the closest fit of the twelve bands has a " +
                           DeviationText(correction.deviation);
  if (!settings.lenient) {
    correction.error = what;
    return false;
  }
  correction.warnings.push_back(what + "; accepted");
  return true;
}

bool CorrectionFromMeasurement(const std::string& text, const CorrectionSettings& settings,
                               const BandLimits& limits, Correction& correction) {
  correction = Correction();
  std::vector<GraphicPoint> points;
  if (!ReadMeasurement(text, points, correction.error))
    return false;
  const LevelAt target = [&points](double frequency) { return GraphicLevelDb(points, frequency); };
  BandPlan& plan = correction.plan;
  plan = EmptyPlan();
  FitBands(target, limits, settings.sampleRate, FitFreedom{false}, plan);
  correction.fitted = true;
  correction.deviation = MeasureDeviation(plan, settings.sampleRate, target);

  // A peak of 6.5 dB gives out -6.5 dB. This follows the deviation measurement, so the preamp does
  // not count as an error of the fit.
  const double peak = CurvePeakDb(plan.bands, settings.sampleRate);
  plan.out = std::clamp(-peak, limits.out.min, limits.out.max);
  // clamp hands back -peak itself when it is in range, so the exact comparison holds only when a
  // limit cut it.
  if (plan.out != -peak) {
    const std::string what = "the fitted bands peak at " + FormatNumber("%.2f dB", peak) +
                             ", beyond what out can take back (" +
                             FormatNumber("%g..", limits.out.min) +
                             FormatNumber("%g dB)", limits.out.max);
    if (!settings.lenient) {
      correction.error = what;
      return false;
    }
    correction.warnings.push_back(what + "; out set to " + FormatNumber("%g dB", plan.out));
  }
  return true;
}

bool HoldsCorrectionLines(const std::string& text) {
  // Lenient, so that a faulty line is dropped instead of ending the parse: one Preamp, Filter or
  // GraphicEQ command is enough, even with unreadable values.
  Diagnostics diag;
  diag.lenient = true;
  ParametricEq eq;
  return ParseParametric(text, ParametricSettings{48000.0, 0}, eq, diag);
}

std::string ExportParametric(const BandSetting (&bands)[kBandCount], double out) {
  std::string text = "Preamp: " + ShortestNumber(out) + " dB\n";
  int number = 0;
  for (const BandSetting& band : bands) {
    if (!band.on)
      continue;
    // The parser takes the Fc of LSC and HSC as the centre and their Q as written, so the values
    // need no conversion.
    const char* type = band.kind == FilterKind::LowShelf    ? "LSC"
                       : band.kind == FilterKind::HighShelf ? "HSC"
                                                            : "PK";
    // Counts the filters written, not the band positions: bands 1, 4 and 12 become filters 1, 2
    // and 3.
    text += "Filter " + std::to_string(++number) + ": ON " + type + " Fc " +
            ShortestNumber(band.frequency) + " Hz Gain " + ShortestNumber(band.gain) + " dB Q " +
            ShortestNumber(band.q) + "\n";
  }
  return text;
}
