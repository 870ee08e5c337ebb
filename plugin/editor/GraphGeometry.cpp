/*
 * Maps levels and frequencies to positions, with y growing downward and 0 dB at mid-height.
 * GraphTrunc guards the levels of curves and lines, so an infinite or NaN level still gives a
 * usable integer. Handle placement asks for the label boxes, so handles avoid the labels at
 * whatever height the graph has.
 */
#include "plugin/editor/GraphGeometry.h"

#include <algorithm>
#include <cmath>

int GraphTrunc(double value) {
  // The comparison is negated because NaN fails every ordering test: it returns here, and the cast
  // below sees only values that fit an int.
  if (!(value < kGraphFarUnits))
    return kGraphFarUnits;
  if (!(value > -kGraphFarUnits))
    return -kGraphFarUnits;
  return int(value);
}

int GraphCurveY(double dB, int height) {
  return GraphTrunc(height / 2 - dB * kGraphUnitsPerDb);
}

int GraphLevelLineY(double dB, int height) {
  return GraphTrunc(height * 0.5 - dB * kGraphUnitsPerDb);
}

IRECT GraphLevelLabelBox(double dB, int left, int height) {
  // Wide enough for "+12" in the graph's 26-unit face, which runs past the 30 it is given.
  constexpr int kLabelWidth = 36;
  constexpr int kLabelHeight = 30;
  const int y = GraphLevelLineY(dB, height);
  return IRECT(left, y, left + kLabelWidth, y + kLabelHeight);
}

GraphHandleCentre GraphHandlePlace(int j, double step, double gain, int width, int height,
                                   int top) {
  // The anti-aliased rim reaches half a unit past the radius.
  constexpr float kClear = kGraphHandleRadius + 1.0f;
  const double level = height / 2 - gain * kGraphUnitsPerDb;
  const float cy = std::clamp(float(level), top + kClear, height - kClear);
  float cx = std::clamp(float(step * j), kClear, width - kClear);
  // Runs after the clamps and can only push right. At height 400 a gain of 0 gives cy 200, which
  // meets the 0 dB label's box from 200 to 230, so cx becomes at least 36 + 15 = 51.
  for (const GraphLevelLine& line : kGraphLevelLines) {
    const IRECT box = GraphLevelLabelBox(line.dB, 0, height);
    if (cy + kClear > box.T && cy - kClear < box.B)
      cx = std::max(cx, box.R + kClear);
  }
  return {cx, cy};
}

int GraphHandlePoint(double frequency, const double* grid, int nPoints) {
  // The first grid frequency at or above the band's; the band lies strictly between it and the
  // one before.
  const double* above = std::lower_bound(grid, grid + nPoints + 2, frequency);
  if (above == grid || above == grid + nPoints + 2 || !(*above > frequency))
    return -1;
  return int(above - grid) - 1;
}

GraphBypassBox GraphBypassPlace(int width, int height) {
  const IRECT box(int(width * 0.25), int(height * 0.3), int(width * 0.75), int(height * 0.7));
  return {box, int(box.W() * 0.25), int(box.H() * 0.3)};
}

int GraphHatchLines(const IRECT& box, GraphHatchLine* lines, int maxLines) {
  constexpr int kInset = 20;
  constexpr int kSpacing = 100;
  const int left = box.L + kInset, top = box.T + kInset;
  const int right = box.R - kInset, bottom = box.B - kInset;
  int count = 0;
  for (int c = left + top + kSpacing; c <= right + bottom; c += kSpacing, ++count) {
    // Goes on counting without writing. For a box from 0,0 to 240,240 the sums c are 140, 240, 340
    // and 440, so the result is 4 even when maxLines is 2.
    if (count >= maxLines)
      continue;
    const int x1 = std::max(left, c - bottom);
    const int x2 = std::min(right, c - top);
    lines[count] = {x1, c - x1, x2, c - x2};
  }
  return count;
}
