#pragma once
// How closely a recording from a PipeWire graph follows a reference rendering of the same input.
// The recording starts early (silence first) and a client that misses a graph cycle makes it gain
// or lose exactly one quantum at that point: the recording is aligned to the reference as a whole
// (its first sound), then each short window is aligned again among whole quanta, a window whose
// lag changes counting as a slip, not as an error.

#include <string>
#include <vector>

struct RecordingMatch {
  bool found = false;    // the recording holds the reference's sound at all
  double residualDb = 0; // error energy against the reference's, over the windows compared
  int lag = 0;           // frames of the recording before the reference's first one
  int slips = 0;         // windows whose lag moved by whole quanta
  int windowsCompared = 0;
  std::string Describe() const;
};

// Interleaved samples of channels channels. A window is windowFrames long; lags move in quanta of
// quantum frames. The window before a slip, its own and the two after it, where a filter that
// missed a cycle still rings from the gap, are left out of the residual.
RecordingMatch MatchRecording(const std::vector<double>& reference,
                              const std::vector<double>& recording, int channels, int windowFrames,
                              int quantum);
