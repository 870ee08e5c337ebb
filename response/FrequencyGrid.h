#pragma once
// The response graph's frequency grid, shared by the response-file reader and the graph's axis.
// log10 f runs from 1.3 (19.95 Hz) towards 4.3 (19952.6 Hz, reached one point past the last); the
// square root packs the points more densely at the low end than a logarithmic axis would.

#include <cmath>

constexpr int kGraphPoints = 800;
constexpr double kGridLowExponent = 1.3;
constexpr double kGridSpan = 1.7258250365610057; // log2(4.3 / 1.3)

inline double GraphFrequency(int i, int nPoints) {
  return std::pow(10.0,
                  kGridLowExponent * std::pow(2.0, kGridSpan * std::sqrt(i * (1.0 / nPoints))));
}
