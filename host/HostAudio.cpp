/*
 * Lays out sample storage in the form CLAP expects and bundles it with event lists into a process
 * call. The call holds only pointers, so ports and lists must outlive it.
 */
#include "host/HostAudio.h"

template <class Sample>
AudioPort<Sample>::AudioPort(uint32_t channels, uint32_t frames)
    : pointers(channels), mSamples(channels, std::vector<Sample>(frames, Sample(0))) {
  for (uint32_t c = 0; c < channels; ++c)
    pointers[c] = mSamples[c].data();
  // Only the array matching the sample type is set below; the other stays null.
  mBuffer.data32 = nullptr;
  mBuffer.data64 = nullptr;
  mBuffer.channel_count = channels;
  mBuffer.latency = 0;
  mBuffer.constant_mask = 0;
  if constexpr (sizeof(Sample) == sizeof(float))
    mBuffer.data32 = reinterpret_cast<float**>(pointers.data());
  else
    mBuffer.data64 = reinterpret_cast<double**>(pointers.data());
}

// The constructor is defined in this file, so other sample types would not link.
template class AudioPort<float>;
template class AudioPort<double>;

clap_process MakeProcess(uint32_t frames, clap_audio_buffer* in, clap_audio_buffer* out,
                         const InputEvents& events, const OutputEvents& pushed) {
  clap_process process;
  process.steady_time = -1;
  process.frames_count = frames;
  process.transport = nullptr;
  process.audio_inputs = in;
  process.audio_outputs = out;
  process.audio_inputs_count = in ? 1 : 0;
  process.audio_outputs_count = out ? 1 : 0;
  process.in_events = events.Get();
  process.out_events = pushed.Get();
  return process;
}
