/*
 * Turns control values into frame numbers, blit areas and handle positions, and mouse positions
 * back into values. FaderAxis works both ways from the same travel, so HandleRECT and ValueAt must
 * be changed together.
 */
#include "graphics/ControlGeometry.h"

#include <algorithm>

int FrameIndex(double value, int nFrames, bool reverse) {
  // Adding 0.5 rounds to the nearest frame: 0.5 with 4 frames gives frame 2, or 1 when reversed.
  const int k = int(value * (nFrames - 1) + 0.5);
  return reverse ? (nFrames - 1) - k : k;
}

double NextSwitchValue(double value, int nFrames) {
  // Three frames step 0.0, 0.5, 1.0, 0.0; the max keeps a single frame from dividing by zero.
  const int n = std::max(nFrames, 2) - 1;
  const int k = int(value * n + 0.5);
  return k < n ? double(k + 1) / n : 0.0;
}

BlitArea BackgroundBlitArea(const IRECT& clip, int left, int top, int bmpW, int bmpH, int scale) {
  IRECT c = clip;
  if (scale != kScaleFull) {
    QM_ASSERT(scale == 1, "scale == 1");
    c.L >>= 1;
    c.T >>= 1;
    // Right and bottom round up where left and top round down: 3 to 5 becomes 1 to 3.
    c.R = (c.R >> 1) + (c.R & 1);
    c.B = (c.B >> 1) + (c.B & 1);
    left >>= 1;
    top >>= 1;
  }
  BlitArea area;
  area.srcX = std::max(0, c.L - left);
  area.srcY = std::max(0, c.T - top);
  area.dstX = left + area.srcX;
  area.dstY = top + area.srcY;
  area.width = std::min(left + bmpW, c.R) - area.dstX;
  area.height = std::min(top + bmpH, c.B) - area.dstY;
  return area;
}

IRECT FaderAxis::HandleRECT(double value) const {
  const int travel = Travel();
  if (horizontal) {
    const int left = target.L + int(value * travel);
    return IRECT(left, target.T, left + handleW, target.T + handleH);
  }
  const int top = target.T + int(travel - value * travel);
  return IRECT(target.L, top, target.L + handleW, top + handleH);
}

double FaderAxis::ValueAt(int x, int y) const {
  const int half = HandleSize() / 2;
  // Callers must rule out zero travel, which divides below.
  const double travel = Travel();
  if (horizontal)
    return (x - (target.L + half)) / travel;
  return (target.T - y + half) / travel + 1.0;
}

double ClampNormalized(double value) {
  return std::min(std::max(value, 0.0), 1.0);
}
