// Drives one Quillmoor instance the way a host does: parameter changes as value events (through
// the params flush, or inside a block), stereo 64-bit blocks through process, state through the
// state extension's streams.
#pragma once

#include "tests/support/TestHost.h"

#include <cstdint>
#include <utility>
#include <vector>

struct ParamChange {
  clap_id id;
  double value; // the host's (normalised) value
};

using Stereo = std::pair<std::vector<double>, std::vector<double>>;

class PlugDriver {
public:
  explicit PlugDriver(TestHostOptions options = TestHostOptions());

  TestHost host;
  TestPlugin plugin;

  // Main thread, as a host does while the plug-in is not processing.
  void Flush(const std::vector<ParamChange>& changes);
  // One block of in.first.size() frames; the changes arrive at its start.
  Stereo Process(const Stereo& in, const std::vector<ParamChange>& changes = {});
  // The host value that text_to_value gives for text (plain values through their own mapping).
  double ValueOf(clap_id id, const char* text);
  std::vector<uint8_t> SaveState();
  bool LoadState(const std::vector<uint8_t>& bytes);
};

// frames samples of value at the first frame (both channels), zeros after it.
Stereo Impulse(size_t frames, double value = 1.0);
// frames samples of a reproducible noise, different on each channel.
Stereo Noise(size_t frames, uint32_t seed = 1);
