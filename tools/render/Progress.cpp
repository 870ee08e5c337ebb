/*
 * Draws a text bar on stderr in place by returning to the start of the line, and redraws only when
 * the percentage or the note changes.
 */
#include "tools/render/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

const int kLongFileSeconds = 5;
const int kBarWidth = 40;

} // namespace

bool LongEnoughForProgress(int64_t frames, int sampleRate) {
  return frames >= int64_t(kLongFileSeconds) * sampleRate;
}

Progress::Progress(bool enabled, int64_t total)
    : mShown(enabled && total > 0 && isatty(STDERR_FILENO)), mTotal(total) {}

Progress::~Progress() {
  Clear();
}

void Progress::Clear() {
  // The blanks cover brackets, bar, percentage and gap, 49 columns, plus the note, with one column
  // to spare.
  if (mShown && mDrawn >= 0)
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 8 + int(mNote.size()) + 2, "");
  mDrawn = -1;
}

void Progress::Update(int64_t done, const std::string& note) {
  if (!mShown)
    return;
  // Rounded down, so 100 appears only once done reaches the total.
  const int percent = static_cast<int>(done * 100 / mTotal);
  if (percent == mDrawn && note == mNote)
    return;
  mDrawn = percent;
  mNote = note;
  char bar[kBarWidth + 1];
  const int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%%s%s", bar, percent, note.empty() ? "" : "  ", note.c_str());
  std::fflush(stderr);
}
