/*
 * Adapts the bands to the shelves of a given PipeWire version and writes them as a filter-chain
 * configuration. A version string is read and compared first; its answer, shelvesTakeQ, decides
 * whether the bands pass through unchanged but for the frequency limit, or have their shelves set
 * to the fixed Q and are fitted again where that changes the curve. The resulting plan is then
 * written as a chain of nodes, one for each band that is on, ending in the output gain.
 */
#include "correction/FilterChain.h"

#include "correction/EqCurve.h"
#include "correction/Numbers.h"
#include "dsp/BandFilter.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

// The builtin shelves' Q before they took one: a slope of 1.
const double kFixedShelfQ = 0.70710678118654752;
// A shelf this near the fixed Q in what it does needs no fit.
const double kSameCurveDb = 1e-4;
// Six digits reach at most 999999, which keeps the value within an int. A seventh digit is neither
// a dot nor the end of the text, so the version is refused.
const int kVersionDigits = 6;

bool IsShelf(const BandSetting& band) {
  return band.kind != FilterKind::Peaking;
}

// "band 1's low shelf of Q 2, band 12's high shelf of Q 0.5": what the fixed Q changes.
std::string ShelvesWithOwnQ(const BandSetting (&bands)[kBandCount]) {
  std::string text;
  for (int i = 0; i < kBandCount; ++i)
    if (bands[i].on && IsShelf(bands[i]) && bands[i].q != kFixedShelfQ)
      text += (text.empty() ? "band " : ", band ") + std::to_string(i + 1) + "'s " +
              (bands[i].kind == FilterKind::LowShelf ? "low" : "high") + " shelf of Q " +
              FormatNumber("%.3g", bands[i].q);
  return text;
}

std::string Node(const std::string& name, const char* label, double frequency, double q,
                 double gain) {
  return "          { type = builtin name = " + name + " label = " + label +
         " control = { \"Freq\" = " + ShortestNumber(frequency) + " \"Q\" = " + ShortestNumber(q) +
         " \"Gain\" = " + ShortestNumber(gain) + " } }\n";
}

} // namespace

bool ReadPipeWireVersion(const std::string& text, PipeWireVersion& version) {
  // Parts not given stay 0: "1.4" becomes 1.4.0. A single number such as "1" is refused, and so is
  // text left over after the last part, as in "1.4.2rc1".
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    const size_t start = i;
    int value = 0;
    while (i < text.size() && i - start < kVersionDigits &&
           std::isdigit(static_cast<unsigned char>(text[i])))
      value = value * 10 + (text[i++] - '0');
    if (i == start)
      return false;
    parts[count++] = value;
    if (i == text.size() || text[i] != '.')
      break;
    ++i;
  }
  if (i != text.size() || count < 2)
    return false;
  version = PipeWireVersion{parts[0], parts[1], parts[2]};
  return true;
}

bool ShelvesTakeQ(const PipeWireVersion& v) {
  // Tuples compare part by part from the left: 1.4.0 passes although its micro is below 81, and
  // 0.3.81 does not because its major is lower.
  return std::make_tuple(v.major, v.minor, v.micro) >= std::make_tuple(1, 3, 81);
}

bool CorrectionForFilterChain(const BandSetting (&bands)[kBandCount], double out,
                              const CorrectionSettings& settings, const BandLimits& limits,
                              bool shelvesTakeQ, Correction& correction) {
  correction = Correction();
  BandPlan& plan = correction.plan;
  // The frequencies are limited before anything else, so a fit further down aims at the limited
  // bands and not at the ones passed in.
  const double designLimit = kNyquistDesignRatio * 0.5 * settings.sampleRate;
  for (int i = 0; i < kBandCount; ++i) {
    plan.bands[i] = bands[i];
    plan.bands[i].frequency = std::min(bands[i].frequency, designLimit);
  }
  plan.out = out;
  if (shelvesTakeQ)
    return true;

  // The target refers to this copy, so it must stay as it is until the last deviation is measured.
  const BandPlan wanted = plan;
  const LevelAt target = [&wanted, &settings](double frequency) {
    // out belongs to the target, so the comparison is of the whole level, not only of the bands'
    // shape.
    return CurveDb(wanted.bands, settings.sampleRate, frequency) + wanted.out;
  };
  BandPlan fixed = plan;
  for (BandSetting& band : fixed.bands)
    if (IsShelf(band))
      band.q = kFixedShelfQ;
  // The fixed Q is tried without a fit first. A plan with no shelf on, or whose shelves have that
  // Q already, has an unchanged curve and needs nothing more.
  const Deviation asIs = MeasureDeviation(fixed, settings.sampleRate, target);
  if (asIs.maxDb <= kSameCurveDb) {
    plan = fixed;
    return true;
  }
  BandPlan fitted = fixed;
  FitBands(target, limits, settings.sampleRate, FitFreedom{true, kFixedShelfQ}, fitted);
  const Deviation deviation = MeasureDeviation(fitted, settings.sampleRate, target);
  // The fit is kept only if its largest deviation is smaller; on a tie the bands stay at their own
  // values, with just the shelves' Q changed.
  const bool fitWins = deviation.maxDb < asIs.maxDb;
  plan = fitWins ? fitted : fixed;
  // Set even when the unfitted bands win: they differ from the wanted curve by more than
  // kSameCurveDb, so the summary must give the deviation instead of calling it exact.
  correction.fitted = true;
  correction.deviation = fitWins ? deviation : asIs;
  if (correction.deviation.maxDb <= settings.maxDeviationDb)
    return true;
  const std::string what = std::string("PipeWire before ") + kShelfQSinceText +
                           " gives its shelves Q 0.707, not " + ShelvesWithOwnQ(bands) +
                           "; the closest fit of the twelve bands has a " +
                           DeviationText(correction.deviation) + ", beyond " +
                           FormatNumber("%g dB", settings.maxDeviationDb);
  if (!settings.lenient) {
    correction.error = what;
    return false;
  }
  correction.warnings.push_back(what + "; accepted");
  return true;
}

std::string FilterChainConfig(const BandPlan& plan) {
  // previous is the last node written. Bands 1, 4 and 12 give band1 to band4 to band12 to out; the
  // names keep the band numbers, so they may have gaps.
  std::string nodes, links, previous;
  for (int i = 0; i < kBandCount; ++i) {
    const BandSetting& band = plan.bands[i];
    if (!band.on)
      continue;
    const std::string name = "band" + std::to_string(i + 1);
    const char* label = band.kind == FilterKind::LowShelf    ? "bq_lowshelf"
                        : band.kind == FilterKind::HighShelf ? "bq_highshelf"
                                                             : "bq_peaking";
    nodes += Node(name, label, band.frequency, band.q, band.gain);
    if (!previous.empty())
      links += "          { output = \"" + previous + ":Out\" input = \"" + name + ":In\" }\n";
    previous = name;
  }
  // Written whatever the bands are, so with every band off the graph still has this one node, and
  // no links.
  nodes += Node("out", "bq_highshelf", 0.0, kFixedShelfQ, plan.out);
  if (!previous.empty())
    links += "          { output = \"" + previous + ":Out\" input = \"out:In\" }\n";
  return "# Quillmoor's headphone correction as a PipeWire filter-chain sink, written by\n"
         "# quillmoor-render --export-pipewire. Put it in ~/.config/pipewire/pipewire.conf.d/,\n"
         "# restart PipeWire (systemctl --user restart pipewire) and choose the output\n"
         "# \"Quillmoor headphone correction (filter-chain)\".\n"
         "context.modules = [\n"
         "  { name = libpipewire-module-filter-chain\n"
         "    args = {\n"
         "      node.description = \"Quillmoor headphone correction (filter-chain)\"\n"
         "      media.name = \"Quillmoor headphone correction (filter-chain)\"\n"
         "      filter.graph = {\n"
         "        nodes = [\n" +
         nodes +
         "        ]\n"
         "        links = [\n" +
         links +
         "        ]\n"
         "      }\n"
         "      audio.channels = 2\n"
         "      audio.position = [ FL FR ]\n"
         "      capture.props = {\n"
         "        node.name = \"quillmoor_export\"\n"
         "        media.class = Audio/Sink\n"
         "      }\n"
         "      playback.props = {\n"
         "        node.name = \"quillmoor_export.output\"\n"
         "        node.passive = true\n"
         "      }\n"
         "    }\n"
         "  }\n"
         "]\n";
}
