/*
 * Feeds parameter changes, audio and state to one plug-in through its CLAP entry points and hands
 * back what comes out. Changes become value events at frame 0, whether flushed or sent with a
 * block. Buffers and event lists are local to each call, so what carries over lies in the host and
 * plug-in members.
 */
#include "tests/plugin/PlugDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The plug-in is built on the host, so host must stay declared before it.
PlugDriver::PlugDriver(TestHostOptions options) : host(std::move(options)), plugin(host) {}

void PlugDriver::Flush(const std::vector<ParamChange>& changes) {
  InputEvents events;
  for (const ParamChange& change : changes)
    events.Add(ParamValueEvent(0, change.id, change.value));
  OutputEvents pushed;
  plugin.Params()->flush(plugin.Get(), events.Get(), pushed.Get());
}

Stereo PlugDriver::Process(const Stereo& in, const std::vector<ParamChange>& changes) {
  // The left channel alone sets the block's length; the right one must be as long, because it is
  // copied whole into a buffer of that size.
  const uint32_t frames = uint32_t(in.first.size());
  AudioPort64 input(2, frames), output(2, frames);
  std::copy(in.first.begin(), in.first.end(), input.Channel(0));
  std::copy(in.second.begin(), in.second.end(), input.Channel(1));
  InputEvents events;
  for (const ParamChange& change : changes)
    events.Add(ParamValueEvent(0, change.id, change.value));
  OutputEvents pushed;
  const clap_process process = MakeProcess(frames, input, output, events, pushed);
  const clap_process_status status = plugin->process(plugin.Get(), &process);
  const auto zero = [](double v) { return v == 0.0; };
  const bool silent = std::all_of(in.first.begin(), in.first.end(), zero) &&
                      std::all_of(in.second.begin(), in.second.end(), zero);
  // One non-zero sample in either channel demands CONTINUE exactly; an all-zero or empty block
  // takes the looser check.
  EXPECT_TRUE(silent ? Processed(status) : status == CLAP_PROCESS_CONTINUE) << status;
  return {{output.Channel(0), output.Channel(0) + frames},
          {output.Channel(1), output.Channel(1) + frames}};
}

double PlugDriver::ValueOf(clap_id id, const char* text) {
  // Host values are normalised, so -1 cannot pass for a converted one if the call fails.
  double value = -1.0;
  EXPECT_TRUE(plugin.Params()->text_to_value(plugin.Get(), id, text, &value)) << text;
  return value;
}

std::vector<uint8_t> PlugDriver::SaveState() {
  OutputStream stream;
  EXPECT_TRUE(plugin.State()->save(plugin.Get(), stream.Get())) << "state save failed";
  return stream.bytes;
}

bool PlugDriver::LoadState(const std::vector<uint8_t>& bytes) {
  InputStream stream(bytes);
  // The result is returned rather than expected, so a caller can also test bytes that should be
  // refused.
  return plugin.State()->load(plugin.Get(), stream.Get());
}

Stereo Impulse(size_t frames, double value) {
  Stereo s{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
  if (frames > 0)
    s.first[0] = s.second[0] = value;
  return s;
}

Stereo Noise(size_t frames, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> sample(-1.0, 1.0);
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  // Both channels draw in turn from one generator, so a shorter noise is the start of a longer one
  // with the same seed.
  for (size_t i = 0; i < frames; ++i) {
    s.first[i] = sample(random);
    s.second[i] = sample(random);
  }
  return s;
}
