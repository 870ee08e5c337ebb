#pragma once
// A progress bar on stderr while a long render runs, drawn only when stderr is a terminal.

#include <cstdint>
#include <string>

class Progress {
public:
  // Shown when enabled, total is above zero and stderr is a terminal.
  Progress(bool enabled, int64_t total);
  ~Progress(); // clears the bar

  // note follows the percentage ("12/64 files").
  void Update(int64_t done, const std::string& note = std::string());
  // Takes the bar off the line so that a message can be printed; the next Update draws it again.
  void Clear();

private:
  bool mShown;
  int64_t mTotal;
  int mDrawn = -1; // last percentage drawn
  std::string mNote;
};

// Whether a file is long enough for its render to show a bar.
bool LongEnoughForProgress(int64_t frames, int sampleRate);
