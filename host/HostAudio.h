#pragma once
// Audio ports and the process call that carries them.

#include "clap/abi/clap.h"
#include "host/HostEvents.h"

#include <cstdint>
#include <vector>

// One audio port of `channels` channels of `frames` samples, zeroed. Buffer() is what goes into
// clap_process; its channel pointers may be changed (nulled) by a test.
template <class Sample> class AudioPort {
public:
  AudioPort(uint32_t channels, uint32_t frames);
  AudioPort(const AudioPort&) = delete;
  AudioPort& operator=(const AudioPort&) = delete;
  Sample* Channel(uint32_t index) { return mSamples[index].data(); }
  clap_audio_buffer* Buffer() { return &mBuffer; }
  std::vector<Sample*> pointers;

private:
  std::vector<std::vector<Sample>> mSamples;
  clap_audio_buffer mBuffer;
};
using AudioPort32 = AudioPort<float>;
using AudioPort64 = AudioPort<double>;

// A process call over one input and one output port (either may be null), no transport.
clap_process MakeProcess(uint32_t frames, clap_audio_buffer* in, clap_audio_buffer* out,
                         const InputEvents& events, const OutputEvents& pushed);
template <class Sample>
clap_process MakeProcess(uint32_t frames, AudioPort<Sample>& in, AudioPort<Sample>& out,
                         const InputEvents& events, const OutputEvents& pushed) {
  return MakeProcess(frames, in.Buffer(), out.Buffer(), events, pushed);
}
