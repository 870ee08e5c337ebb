#pragma once
// The response graph's geometry in full-scale units: where levels, points, handles and the bypass
// sign lie for a graph of a given size. Every conversion to an integer truncates toward zero.

#include "graphics/IGraphicsStructs.h"

constexpr double kGraphUnitsPerDb = 13.3;

// Far beyond any graph, yet far from the int range: what a level that is no finite number, or a
// huge one, draws at. NaN counts as below the graph, so segments to it are skipped.
constexpr int kGraphFarUnits = 1 << 24;

// trunc(value), with NaN and values beyond kGraphFarUnits brought to +-kGraphFarUnits.
int GraphTrunc(double value);

// The curves' level y of dB on a graph of height: trunc(height / 2 - dB × 13.3).
int GraphCurveY(double dB, int height);

// The level lines' y: trunc(height × 0.5 - dB × 13.3).
int GraphLevelLineY(double dB, int height);

// The labelled level lines, and the box at the graph's left edge where each label is written.
struct GraphLevelLine {
  double dB;
  const char* label;
};
constexpr GraphLevelLine kGraphLevelLines[] = {{-12.0, "-12"}, {12.0, "+12"}, {0.0, " 0"}};
IRECT GraphLevelLabelBox(double dB, int left, int height);

// The outer radius of a band handle.
constexpr int kGraphHandleRadius = 14;

// A band handle's centre for the point j of its frequency: at its point and gain, but kept whole
// inside the graph (one unit clear of each edge) and right of the level labels it would cover.
struct GraphHandleCentre {
  float cx, cy;
};
GraphHandleCentre GraphHandlePlace(int j, double step, double gain, int width, int height, int top);

// The point j with grid(j) < frequency < grid(j + 1), or -1 (exactly on a point, or outside the
// grid). grid holds nPoints + 2 ascending frequencies.
int GraphHandlePoint(double frequency, const double* grid, int nPoints);

// The bypass sign of a graph of width by height: its box and the plate's insets.
struct GraphBypassBox {
  IRECT box;
  int dx, dy;
};
GraphBypassBox GraphBypassPlace(int width, int height);

// The hatching of the box shifted by offset: 45-degree lines x + y = c, 100 apart, inside the
// rectangle 20 units within the box; each line from its lower-left to its upper-right end.
// Returns how many lines there are; writes at most maxLines of them.
struct GraphHatchLine {
  int x1, y1, x2, y2;
};
int GraphHatchLines(const IRECT& box, GraphHatchLine* lines, int maxLines);
