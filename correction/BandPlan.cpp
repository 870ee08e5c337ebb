/*
 * Places a list of parametric filters straight into the equaliser's fixed bands, without any
 * fitting. One pass gives the first shelf of each kind its end band and collects the bells, which
 * are then spread over the remaining bands by frequency. Whatever is clamped or left out is
 * recorded as a misfit with its line, so an empty misfit list means that the plan holds everything
 * asked for.
 */
#include "correction/BandPlan.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kLowShelfBand = 0;
const int kHighShelfBand = kBandCount - 1;

std::string Range(const char* what, double value, const ParamRange& range, const char* unit) {
  char text[160];
  std::snprintf(text, sizeof(text), "%s %g%s is outside the equaliser's %g..%g%s", what, value,
                unit, range.min, range.max, unit);
  return text;
}

bool Within(double value, const ParamRange& range) {
  return value >= range.min && value <= range.max;
}

double Clamp(double value, const ParamRange& range) {
  return std::clamp(value, range.min, range.max);
}

// The first range that the filter leaves, or an empty text.
std::string OutOfRange(const ParametricFilter& f, const BandLimits& limits) {
  if (!Within(f.frequency, limits.frequency))
    return Range("frequency", f.frequency, limits.frequency, " Hz");
  if (!Within(f.gain, limits.gain))
    return Range("gain", f.gain, limits.gain, " dB");
  if (!Within(f.q, limits.q))
    return Range("Q", f.q, limits.q, "");
  return std::string();
}

// Clamps all three values, because OutOfRange names only the first that is out.
BandSetting Band(const ParametricFilter& f, const BandLimits& limits) {
  return BandSetting{true, f.kind, Clamp(f.frequency, limits.frequency), Clamp(f.gain, limits.gain),
                     Clamp(f.q, limits.q)};
}

} // namespace

BandType FilterType(FilterKind kind) {
  return kind == FilterKind::LowShelf    ? kLowShelf
         : kind == FilterKind::HighShelf ? kHighShelf
                                         : kPeaking;
}

FilterKind KindOf(BandType type) {
  return type == kLowShelf    ? FilterKind::LowShelf
         : type == kHighShelf ? FilterKind::HighShelf
                              : FilterKind::Peaking;
}

void PlanBands(const ParametricEq& eq, const BandLimits& limits, BandPlan& plan) {
  plan = BandPlan();
  // Line of the filter that took the low and the high shelf; 0 means still free, so filter lines
  // must count from 1.
  int shelfLine[2] = {0, 0};
  std::vector<ParametricFilter> peaks;
  for (const ParametricFilter& f : eq.filters) {
    const std::string outside = OutOfRange(f, limits);
    if (!outside.empty())
      plan.misfits.push_back(Misfit{f.line, outside});
    if (f.kind == FilterKind::Peaking) {
      peaks.push_back(f);
      continue;
    }
    const bool low = f.kind == FilterKind::LowShelf;
    int& first = shelfLine[low ? 0 : 1];
    if (first) {
      // A second shelf already reported for its range gets no second message.
      if (outside.empty())
        plan.misfits.push_back(Misfit{f.line, std::string("a second ") + (low ? "low" : "high") +
                                                  " shelf (the equaliser has one, taken by line " +
                                                  std::to_string(first) + ")"});
      continue;
    }
    first = f.line;
    plan.bands[low ? kLowShelfBand : kHighShelfBand] = Band(f, limits);
  }

  std::vector<int> slots;
  for (int band = kLowShelfBand + 1; band < kHighShelfBand; ++band)
    slots.push_back(band);
  // Spare shelf bands take bells only when the middle ones run out. With 12 bands, 11 bells and no
  // shelves, the 10 slots grow to 11 here and the high shelf's band stays unused. Inserting at the
  // front keeps the slots ascending for the sorted bells.
  if (peaks.size() > slots.size() && !shelfLine[0])
    slots.insert(slots.begin(), kLowShelfBand);
  if (peaks.size() > slots.size() && !shelfLine[1])
    slots.push_back(kHighShelfBand);
  // Must run before the sort: the bells listed last are dropped, not the highest ones.
  for (size_t i = slots.size(); i < peaks.size(); ++i)
    plan.misfits.push_back(Misfit{peaks[i].line, "one filter more than the equaliser's " +
                                                     std::to_string(kBandCount) + " bands hold"});
  if (peaks.size() > slots.size())
    peaks.resize(slots.size());
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const ParametricFilter& a, const ParametricFilter& b) {
                     return a.frequency < b.frequency;
                   });
  for (size_t i = 0; i < peaks.size(); ++i)
    plan.bands[slots[i]] = Band(peaks[i], limits);

  plan.out = Clamp(eq.preamp, limits.out);
  if (!Within(eq.preamp, limits.out))
    plan.misfits.push_back(
        Misfit{eq.preampLine, Range("preamp total", eq.preamp, limits.out, " dB")});
  // Misfits were gathered by cause, not by line. A stable sort keeps a filter's range message
  // ahead of its message about too few bands.
  std::stable_sort(plan.misfits.begin(), plan.misfits.end(),
                   [](const Misfit& a, const Misfit& b) { return a.line < b.line; });
}
