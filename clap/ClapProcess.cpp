// The process call: queued events out, then the host's events in their order
// with the audio between them, so that an event at frame t changes the audio from frame t on. A
// block longer than the activated maximum runs in slices of at most that size, so the scratch
// buffers are never overrun and nothing is allocated. A silent input over a plug-in whose tail has
// died away is answered without running the audio, and the host is told it may let it sleep.
// Nothing here takes a lock or waits: the DSP state is this thread's while the instance is
// active, and the main thread's changes are taken from their queue at the block's start.
#include "clap/IClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

clap_process_status IClapPlugin::ClapProcess(const clap_process* process) {
  const Lifecycle lifecycle = GetLifecycle();
  // Still answered: the buffers are sized, and before the first activate the audio passes
  // through. Logged once per state, not once per block.
  if (lifecycle != Lifecycle::kProcessing && !mProcessFaultLogged.exchange(true))
    mChecks.Misbehaving("process", "called while the plug-in is %s, not processing",
                        LifecycleName(lifecycle));
  // While inactive the main thread owns the queue and the DSP state.
  if (lifecycle >= Lifecycle::kActivated)
    ApplyQueuedParamChanges();
  const uint32_t nFrames = process->frames_count;
  if (mOutputPending.exchange(false, std::memory_order_acq_rel))
    WriteQueuedEvents("process", process->out_events);
  HostBlock block = TakeHostBlock(process, nFrames);
  uint32_t done = 0;
  if (process->in_events)
    done = ApplyInputEvents(process->in_events, block);
  RunAudio(block, done, nFrames);
  PublishHostChanges();
  const bool sleep = OnBlockEnd(block.silentInput);
  if (block.output) {
    // Only a block that never ran the audio is known to hold one value throughout.
    const bool constant = sleep && block.allSkipped && nFrames > 0;
    block.output->constant_mask = constant ? (uint64_t(1) << block.nOut) - 1 : 0;
  }
  return sleep ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

// ---- Events in ----

namespace {

// The events that change what the audio computes; the block is split before each.
bool ChangesAudio(const clap_event_header* header) {
  return header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == CLAP_EVENT_PARAM_VALUE;
}

} // namespace

uint32_t IClapPlugin::ApplyInputEvents(const clap_input_events* in, HostBlock& block) {
  if (!mChecks.NotNull("process", in->size, "in_events.size") ||
      !mChecks.NotNull("process", in->get, "in_events.get"))
    return 0;
  const uint32_t n = in->size(in);
  uint32_t done = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const clap_event_header* header = in->get(in, i);
    if (!mChecks.NotNull("process", header, "an input event"))
      continue;
    // Events are sorted: the first one past the block ends the walk, and all after it wait.
    if (header->time >= block.nFrames) {
      mChecks.Misbehaving("process",
                          "event at %u in a block of %u frames: it and %u after it "
                          "ignored",
                          header->time, block.nFrames, n - 1 - i);
      break;
    }
    if (ChangesAudio(header)) {
      // The audio before the event runs with the values before it. One that comes after a later
      // one cannot go back: it applies from where the audio stands.
      if (header->time > done) {
        RunAudio(block, done, header->time);
        done = header->time;
      } else if (header->time < done) {
        mChecks.Misbehaving("process", "event at %u after one at %u: applied at %u", header->time,
                            done, done);
      }
    }
    ApplyEvent(header);
  }
  return done;
}

// An effect without note ports: parameter values are the only events it takes.
void IClapPlugin::ApplyEvent(const clap_event_header* header) {
  if (ChangesAudio(header) && mChecks.EventSize("process", header, sizeof(clap_event_param_value)))
    ApplyParamValue("process", reinterpret_cast<const clap_event_param_value*>(header));
}

void IClapPlugin::ApplyParamValue(const char* function, const clap_event_param_value* event) {
  if (!mChecks.Index(function, event->param_id, uint64_t(NParams())))
    return;
  const int paramIdx = int(event->param_id);
  IParam* param = GetParam(paramIdx);
  // The id decides; a cookie is only the host echoing what get_info gave it.
  if (event->cookie && event->cookie != param)
    mChecks.Misbehaving(function, "cookie %p does not belong to parameter %d, ignored",
                        event->cookie, paramIdx);
  double value = event->value;
  if (!mChecks.Normalized(function, &value))
    return;
  if (param->Kind() == kTypeBool)
    value = std::trunc(value);
  const double plain = param->FromNormalized(value);
  param->SetPlain(plain);
  ApplyToDsp(paramIdx, plain);
  NoteMainThreadWork(paramIdx);
  // The editor shows it on its own tick, once the call publishes what its events changed.
  NoteHostChange(paramIdx);
}

// ---- Audio ----

namespace {

// The first port, or null when the host gave none.
const clap_audio_buffer* FirstPort(const clap_audio_buffer* ports, uint32_t count) {
  return count > 0 ? ports : nullptr;
}

// How many channel pointers of port may be read: no more than the port has or the plug-in uses.
int PortChannels(const clap_audio_buffer* port, int pluginChannels) {
  // Compared as unsigned before the conversion, so a huge channel_count cannot turn negative. A
  // port of 6 channels on a stereo plug-in gives 2; a missing port gives 0.
  return port ? int(std::min<uint32_t>(port->channel_count, uint32_t(pluginChannels))) : 0;
}

// The sample's bits as an unsigned integer of its width.
template <class Sample>
using SampleBits = std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>;

// Whether n samples are all zeros of either sign: nothing but sign bits is set in the or of their
// bits, with no branch per sample.
template <class Sample> bool AllZero(const Sample* samples, uint32_t n) {
  using Bits = SampleBits<Sample>;
  Bits any = 0;
  for (uint32_t j = 0; j < n; ++j) {
    Bits bits;
    std::memcpy(&bits, samples + j, sizeof bits);
    any |= bits;
  }
  return (any & (~Bits(0) >> 1)) == 0;
}

// A channel is silent when every sample is zero of either sign, or when the host marks it constant
// at zero; a missing one reads as silence. Sound ends the search within its first run.
template <class Sample> bool ChannelSilent(const Sample* channel, bool constant, uint32_t nFrames) {
  if (!channel)
    return true;
  if (constant)
    return channel[0] == Sample(0);
  // Sound nearly always shows in the first sample: no run over the block for it.
  if (nFrames > 0 && !AllZero(channel, 1))
    return false;
  constexpr uint32_t kRun = 64;
  uint32_t i = 0;
  for (; i + kRun <= nFrames; i += kRun)
    if (!AllZero(channel + i, kRun))
      return false;
  return AllZero(channel + i, nFrames - i);
}

template <class Sample>
bool InputSilent(Sample* const* channels, int nIn, uint64_t constantMask, uint32_t nFrames) {
  if (nFrames == 0)
    return false;
  for (int c = 0; c < nIn; ++c)
    if (!ChannelSilent(channels ? channels[c] : nullptr, (constantMask >> c) & 1, nFrames))
      return false;
  return true;
}

template <class Sample>
void Silence(Sample* const* channels, int nOut, uint32_t begin, uint32_t end) {
  for (int c = 0; c < nOut; ++c)
    if (channels && channels[c])
      std::fill(channels[c] + begin, channels[c] + end, Sample(0));
}

} // namespace

IClapPlugin::HostBlock IClapPlugin::TakeHostBlock(const clap_process* process, uint32_t nFrames) {
  HostBlock block;
  block.nFrames = nFrames;
  const clap_audio_buffer* in = FirstPort(process->audio_inputs, process->audio_inputs_count);
  block.output = const_cast<clap_audio_buffer*>(
      FirstPort(process->audio_outputs, process->audio_outputs_count));
  const clap_audio_buffer* out = block.output;
  block.nIn = PortChannels(in, NInChannels());
  block.nOut = PortChannels(out, NOutChannels());
  if (nFrames > 0 && (block.nIn < NInChannels() || block.nOut < NOutChannels()))
    mChecks.Misbehaving("process",
                        "%d input and %d output channels for a plug-in of %d and %d; "
                        "the rest is silence",
                        block.nIn, block.nOut, NInChannels(), NOutChannels());
  const uint32_t blockSize = uint32_t(GetBlockSize());
  if (blockSize > 0 && nFrames > blockSize)
    mChecks.Misbehaving("process", "%u frames past the activated maximum of %u, run in slices",
                        nFrames, blockSize);
  block.use64 = out ? out->data64 != nullptr : (in ? in->data64 != nullptr : true);
  const uint64_t inConstant = in ? in->constant_mask : 0;
  if (block.use64) {
    block.in64 = in ? in->data64 : nullptr;
    block.out64 = out ? out->data64 : nullptr;
    block.silentInput = InputSilent(block.in64, block.nIn, inConstant, nFrames);
  } else {
    block.in32 = in ? in->data32 : nullptr;
    block.out32 = out ? out->data32 : nullptr;
    block.silentInput = InputSilent(block.in32, block.nIn, inConstant, nFrames);
  }
  if (!block.in64 && !block.in32)
    block.nIn = 0;
  if (!block.out64 && !block.out32)
    block.nOut = 0;
  return block;
}

void IClapPlugin::RunAudio(HostBlock& block, uint32_t begin, uint32_t end) {
  if (begin >= end)
    return;
  // Silence in, nothing left of the tail: silence out, without running the audio.
  if (block.silentInput && IsTailSilent()) {
    if (block.use64)
      Silence(block.out64, block.nOut, begin, end);
    else
      Silence(block.out32, block.nOut, begin, end);
    return;
  }
  block.allSkipped = false;
  if (block.use64)
    RunAudioSlices<double>(block.in64, block.nIn, block.out64, block.nOut, begin, end);
  else
    RunAudioSlices<float>(block.in32, block.nIn, block.out32, block.nOut, begin, end);
}

template <class Sample>
void IClapPlugin::RunAudioSlices(Sample** in, int nIn, Sample** out, int nOut, uint32_t begin,
                                 uint32_t end) {
  const uint32_t blockSize = uint32_t(GetBlockSize());
  if (blockSize == 0) {
    Silence(out, nOut, begin, end);
    return;
  }
  Sample* sliceIn[kMaxChannels];
  Sample* sliceOut[kMaxChannels];
  for (uint32_t done = begin; done < end; done += blockSize) {
    const uint32_t n = std::min(blockSize, end - done);
    for (int c = 0; c < nIn; ++c)
      sliceIn[c] = in[c] ? in[c] + done : nullptr;
    for (int c = 0; c < nOut; ++c)
      sliceOut[c] = out[c] ? out[c] + done : nullptr;
    ProcessSlice(sliceIn, nIn, sliceOut, nOut, int(n));
  }
}

void IClapPlugin::ProcessSlice(double** in, int nIn, double** out, int nOut, int nFrames) {
  // The slice pointers move each time, so both attach calls must be repeated before processing.
  // They get the plug-in's full channel count beside the host's, which may be smaller.
  AttachInputBuffers(0, NInChannels(), in, nIn, nFrames);
  AttachOutputBuffers(0, NOutChannels(), out, nOut);
  ProcessDoubleReplacing(GetInputPointers(), GetOutputPointers(), nFrames);
}

void IClapPlugin::ProcessSlice(float** in, int nIn, float** out, int nOut, int nFrames) {
  AttachInputBuffers(0, NInChannels(), in, nIn, nFrames);
  AttachOutputBuffers(0, NOutChannels(), out, nOut);
  // Takes no pointers: it works on the buffers attached just above, so the attach calls must come
  // first.
  ProcessBuffersFloat(nFrames);
}
