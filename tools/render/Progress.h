#pragma once
// A progress bar on stderr while a long file renders, drawn only when stderr is a terminal.

#include <cstdint>

class Progress {
public:
  // Shown when enabled, stderr is a terminal and the file lasts at least a few seconds.
  Progress(bool enabled, int64_t totalFrames, int sampleRate);
  ~Progress(); // clears the bar

  void Update(int64_t doneFrames);

private:
  bool mShown;
  int64_t mTotal;
  int mDrawn = -1; // last percentage drawn
};
