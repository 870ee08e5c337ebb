#pragma once
// One pass of an input through the activated plug-in: what a render measures on its way.

#include "tools/render/AudioFile.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Progress.h"

#include <cstdint>
#include <string>

// The block length the plug-in is activated with.
constexpr uint32_t kPassBlockFrames = 1024;

struct PassReport {
  int64_t nonFinite = 0; // input samples that were no number or infinite, rendered as silence
  int64_t overs = 0;     // output samples at or past full scale, after the output gain
  double peak = 0.0;     // largest output magnitude
};

// Reads the input from its start to its end through the plug-in into writer, or only measures
// when writer is null; afterGain multiplies the plug-in's output. False with the reason in error.
bool RunPass(PluginHost& host, AudioReader& reader, AudioWriter* writer, double afterGain,
             Progress& progress, PassReport& report, std::string& error);

// The peak as dBFS text ("+2.31 dBFS", "-inf dBFS").
std::string PeakText(double peak);
