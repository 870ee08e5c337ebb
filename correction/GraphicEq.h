#pragma once
// AutoEq's GraphicEQ line, the graphic equaliser of Equalizer APO and of phone apps:
// "GraphicEQ: 20 -6.1; 21 -6.0; ...", a level in dB at each frequency. Between the points the
// level runs straight on a logarithmic frequency axis; outside them it stays at the end points'.

#include <string>
#include <vector>

struct GraphicPoint {
  double frequency; // Hz
  double gain;      // dB
};

struct GraphicCurve {
  std::vector<GraphicPoint> points; // rising frequencies
  int line;
};

// Reads the text after "GraphicEQ:". False with the reason in why.
bool ParseGraphicPoints(const std::string& body, std::vector<GraphicPoint>& points,
                        std::string& why);

// The curve's level at frequency (Hz).
double GraphicLevelDb(const std::vector<GraphicPoint>& points, double frequency);
