#include "tests/support/RecordingMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// How many quanta either way a window's lag may have moved since the one before.
const int kSlipReach = 3;
// Windows left out after a slip: a gap in what a filter took rings on for a while.
const size_t kSettleWindows = 2;
// An exact match reads as -300 dB.
const double kFloor = 1e-30;

long FirstSound(const std::vector<double>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0.0)
      return static_cast<long>(i);
  return -1;
}

struct WindowFit {
  double error = 0.0;
  double energy = 0.0;
  bool inside = false; // the lagged window lies inside the recording
};

WindowFit FitWindow(const std::vector<double>& reference, const std::vector<double>& recording,
                    int channels, long start, long frames, long lag) {
  WindowFit fit;
  const long first = (start + lag) * channels;
  const long count = frames * channels;
  if (start + lag < 0 || first + count > static_cast<long>(recording.size()))
    return fit;
  fit.inside = true;
  for (long i = 0; i < count; ++i) {
    const double want = reference[start * channels + i];
    const double d = recording[first + i] - want;
    fit.error += d * d;
    fit.energy += want * want;
  }
  return fit;
}

} // namespace

std::string RecordingMatch::Describe() const {
  char text[160];
  std::snprintf(text, sizeof(text),
                "residual %.1f dB over %d windows, recording %d frames late, %d slips", residualDb,
                windowsCompared, lag, slips);
  return found ? text : "the recording holds no sound";
}

RecordingMatch MatchRecording(const std::vector<double>& reference,
                              const std::vector<double>& recording, int channels, int windowFrames,
                              int quantum) {
  RecordingMatch match;
  const long referenceStart = FirstSound(reference);
  const long recordingStart = FirstSound(recording);
  if (referenceStart < 0 || recordingStart < 0 || channels <= 0 || windowFrames <= 0)
    return match;
  match.found = true;
  match.lag = static_cast<int>(recordingStart / channels - referenceStart / channels);

  const long frames = static_cast<long>(reference.size()) / channels;
  std::vector<WindowFit> fits;
  std::vector<bool> moved;
  long lag = match.lag;
  for (long start = 0; start + windowFrames <= frames; start += windowFrames) {
    // The lag so far first: another one must fit strictly better (silence fits every lag).
    WindowFit best = FitWindow(reference, recording, channels, start, windowFrames, lag);
    long bestLag = lag;
    for (int step = -kSlipReach; step <= kSlipReach; ++step) {
      const WindowFit fit =
          FitWindow(reference, recording, channels, start, windowFrames, lag + step * quantum);
      if (step != 0 && fit.inside && (!best.inside || fit.error < best.error)) {
        best = fit;
        bestLag = lag + step * quantum;
      }
    }
    if (!best.inside)
      break; // the recording ended
    moved.push_back(bestLag != lag);
    match.slips += bestLag != lag;
    lag = bestLag;
    fits.push_back(best);
  }
  double error = 0.0, energy = 0.0;
  for (size_t w = 0; w < fits.size(); ++w) {
    bool nearSlip = w + 1 < fits.size() && moved[w + 1];
    for (size_t back = 0; back <= kSettleWindows && back <= w; ++back)
      nearSlip = nearSlip || moved[w - back];
    if (nearSlip)
      continue;
    error += fits[w].error;
    energy += fits[w].energy;
    ++match.windowsCompared;
  }
  match.residualDb = energy > 0.0 ? 10.0 * std::log10(std::max(error / energy, kFloor)) : 0.0;
  return match;
}
