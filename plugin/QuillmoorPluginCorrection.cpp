// Correction files picked with the response-file selector: a file that holds parametric EQ or
// GraphicEQ lines sets the bands and "out", each change reported to the host as a gesture so that
// the host records it and can undo it, instead of being read as a measured response.

#include "plugin/QuillmoorPlugin.h"

#include "correction/Correction.h"
#include "dsp/BandTypes.h"
#include "framework/IParam.h"
#include "response/FreqResponseReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace {

// Correction files are a few kilobytes; anything larger is read as a response, as before.
constexpr size_t kLargestCorrectionFile = 1 << 20;

const char* FileName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

} // namespace

bool QuillmoorPlugin::ApplyCorrectionFile(const char* path) {
  std::string text;
  if (!ReadRegularFile(path, &text) || text.size() > kLargestCorrectionFile ||
      !HoldsCorrectionLines(text))
    return false;
  CorrectionSettings settings{0.0};
  BandLimits limits;
  {
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    settings.sampleRate = GetSampleRate();
    const auto range = [this](int paramIdx) {
      const auto* param = static_cast<const IDoubleParam*>(GetParam(paramIdx));
      return ParamRange{param->GetMin(), param->GetMax()};
    };
    limits = BandLimits{range(kParamBandValues), range(kParamBandValues + 1),
                        range(kParamBandValues + 2), range(kParamOutGain)};
  }
  // Above the design limit the bands would be designed lower than set.
  limits.frequency.max =
      std::min(limits.frequency.max, kNyquistDesignRatio * 0.5 * settings.sampleRate);
  // The user sees the result and its deviation on the status label: any fit applies.
  settings.maxDeviationDb = std::numeric_limits<double>::infinity();
  Correction correction;
  const bool applied = CorrectionFromFile(text, settings, limits, correction);

  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  std::string status;
  if (!applied) {
    status = std::string("NOT APPLIED: ") + FileName(path) + " " + correction.error;
  } else {
    ApplyBandPlan(correction.plan);
    const Deviation& d = correction.deviation;
    char text[160];
    if (correction.fitted)
      std::snprintf(text, sizeof text,
                    ": FITTED, LARGEST DEVIATION %.3f dB AT %.0f Hz, RMS %.3f dB", d.maxDb, d.atHz,
                    d.rmsDb);
    else
      std::snprintf(text, sizeof text, ": APPLIED EXACTLY");
    status = std::string("BANDS FROM ") + FileName(path) + text;
  }
  mModel.status = status;
  if (applied) {
    mModel.lastCorrection = correction.plan;
    mModel.lastCorrectionFile = FileName(path);
  }
  return true;
}

void QuillmoorPlugin::ApplyBandPlan(const BandPlan& plan) {
  const auto change = [this](int paramIdx, double normalized) {
    IParam* param = GetParam(paramIdx);
    if (param->GetNormalized() == normalized)
      return;
    BeginParamGesture(paramIdx, false);
    SetParamFromEditor(paramIdx, normalized);
    EndParamGesture(paramIdx, false);
    // No control made this change: they follow it.
    MarkControlsStale(paramIdx);
  };
  const auto plain = [&](int paramIdx, double value) {
    change(paramIdx, GetParam(paramIdx)->ToNormalized(value));
  };
  // One batch: the audio takes the whole plan at one block boundary.
  BeginParamBatch();
  for (int k = 0; k < kNumBands; ++k) {
    const BandSetting& band = plan.bands[k];
    change(kParamBandOn + k, band.on ? 1.0 : 0.0);
    if (!band.on)
      continue;
    const int values = kParamBandValues + k * kValuesPerBand;
    plain(values, band.frequency);
    plain(values + 1, band.gain);
    plain(values + 2, band.q);
    const BandType type = FilterType(band.kind);
    if (k == 0)
      change(kParamTypeBand1, Band1SwitchFor(type) ? 1.0 : 0.0);
    if (k == kNumBands - 1)
      change(kParamTypeBand12, Band12SwitchFor(type) ? 1.0 : 0.0);
  }
  plain(kParamOutGain, plan.out);
  EndParamBatch();
}
