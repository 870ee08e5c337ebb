#pragma once
// The bands as a PipeWire filter-chain sink: a drop-in for ~/.config/pipewire/pipewire.conf.d/
// that runs the correction in PipeWire's builtin biquads (the same cookbook formulas, in 32-bit
// float), for machines that run no quillmoor program. The output gain is a high shelf at 0 Hz,
// which is a plain gain in every version, where a one-input mixer ignores its gain before 0.3.81.

#include "correction/Correction.h"

#include <string>

struct PipeWireVersion {
  int major = 0;
  int minor = 0;
  int micro = 0;
};

// "1.4.2", "0.3.65" or "1.4"; false for anything else.
bool ReadPipeWireVersion(const std::string& text, PipeWireVersion& version);

// Before 1.3.81 the builtin shelves ignore their Q and always take 1/sqrt(2) (a slope of 1).
bool ShelvesTakeQ(const PipeWireVersion& version);
const char kShelfQSinceText[] = "1.3.81";

// The bands and out as the config gives them to that version: as they are where its biquads
// reproduce them, a frequency above the plug-in's design limit at the sample rate set at that
// limit. Where its shelves cannot take a shelf's Q, the shelves get theirs and the twelve bands
// are fitted again to the curve, within settings.maxDeviationDb; false with correction.error
// when the fit stays further off (unless settings.lenient, which accepts it with a warning).
bool CorrectionForFilterChain(const BandSetting (&bands)[kBandCount], double out,
                              const CorrectionSettings& settings, const BandLimits& limits,
                              bool shelvesTakeQ, Correction& correction);

// The drop-in's text: a sink named quillmoor_export whose output the session manager links, over
// a passive playback node so that the graph may suspend when nothing plays.
std::string FilterChainConfig(const BandPlan& plan);
