#include "tools/render/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

const int kLongFileSeconds = 5;
const int kBarWidth = 40;

} // namespace

Progress::Progress(bool enabled, int64_t totalFrames, int sampleRate)
    : mShown(enabled && isatty(STDERR_FILENO) &&
             totalFrames >= int64_t(kLongFileSeconds) * sampleRate),
      mTotal(totalFrames) {}

Progress::~Progress() {
  if (mShown && mDrawn >= 0)
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 8, "");
}

void Progress::Update(int64_t doneFrames) {
  if (!mShown || mTotal <= 0)
    return;
  const int percent = static_cast<int>(doneFrames * 100 / mTotal);
  if (percent == mDrawn)
    return;
  mDrawn = percent;
  char bar[kBarWidth + 1];
  const int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
  std::fflush(stderr);
}
