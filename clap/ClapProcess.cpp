// The process call: transport snapshot, queued events out, the host's events in, then the audio
// through the framework's routing. A block longer than the activated maximum runs in slices of at
// most that size, so the scratch buffers are never overrun and nothing is allocated.
#include "clap/IClapPlugin.h"

#include <algorithm>
#include <cmath>

// The process pointer has already been null-checked by PluginProcess, so it is read here directly.
// Transport is taken before the events, so the plug-in code they trigger sees this block's
// position and tempo.
clap_process_status IClapPlugin::ClapProcess(const clap_process* process) {
  // Held for the whole block: StateLoad swaps the state under the same mutex, so new parameter
  // values cannot land between the events and the audio.
  ScopedLock lock(GetMutex());
  // Still answered: the buffers are sized, and before the first activate the audio passes
  // through. Logged once per state, not once per block.
  if (mLifecycle != Lifecycle::kProcessing && !mProcessFaultLogged) {
    mProcessFaultLogged = true;
    mChecks.Misbehaving("process", "called while the plug-in is %s, not processing",
                        LifecycleName(mLifecycle));
  }
  const uint32_t nFrames = process->frames_count;
  // Without a transport, the values of the last block that had one stay in place.
  if (process->transport)
    TakeTransport(process->transport);
  if (mOutputPending) {
    // Cleared before the queue is written, so a request raised during the write is kept for the
    // next block instead of being wiped.
    mOutputPending = 0;
    WriteQueuedEvents("process", process->out_events);
  }
  if (process->in_events)
    ApplyInputEvents(process->in_events, nFrames);
  RunAudio(process, nFrames);
  return CLAP_PROCESS_CONTINUE;
}

void IClapPlugin::TakeTransport(const clap_event_transport* transport) {
  mTransportFlags = transport->flags;
  mSongPosSeconds = transport->song_pos_seconds;
  // A NaN or infinite tempo becomes 0.0, so code dividing by the tempo must allow for zero.
  mTempo = std::isfinite(transport->tempo) ? transport->tempo : 0.0;
  mTimeSigNumerator = transport->tsig_num;
  mTimeSigDenominator = transport->tsig_denom;
}

// ---- Events in ----

void IClapPlugin::ApplyInputEvents(const clap_input_events* in, uint32_t nFrames) {
  // Returning here drops the events but not the block: ClapProcess still runs the audio.
  if (!mChecks.NotNull("process", in->size, "in_events.size") ||
      !mChecks.NotNull("process", in->get, "in_events.get"))
    return;
  const uint32_t n = in->size(in);
  for (uint32_t i = 0; i < n; ++i) {
    const clap_event_header* header = in->get(in, i);
    if (!mChecks.NotNull("process", header, "an input event"))
      continue;
    // Events are sorted: the first one past the block ends the walk, and all after it wait.
    if (header->time >= nFrames) {
      // With 5 events and the late one at i = 2, the message counts 5 - 1 - 2 = 2 after it. The
      // walk stores none of them for a later block.
      mChecks.Misbehaving("process",
                          "event at %u in a block of %u frames: it and %u after it "
                          "ignored",
                          header->time, nFrames, n - 1 - i);
      break;
    }
    ApplyEvent(header);
  }
}

void IClapPlugin::ApplyEvent(const clap_event_header* header) {
  // Type numbers have meaning only within their space, so an event from another space could
  // otherwise be mistaken for a note or parameter.
  if (header->space_id != CLAP_CORE_EVENT_SPACE_ID)
    return;
  switch (header->type) {
  case CLAP_EVENT_NOTE_ON:
  case CLAP_EVENT_NOTE_OFF:
    // The size is checked before the cast in each case, because the handlers read fields that lie
    // beyond the common header.
    if (mChecks.EventSize("process", header, sizeof(clap_event_note)))
      ApplyNote(reinterpret_cast<const clap_event_note*>(header),
                header->type == CLAP_EVENT_NOTE_ON);
    break;
  case CLAP_EVENT_PARAM_VALUE:
    if (mChecks.EventSize("process", header, sizeof(clap_event_param_value)))
      ApplyParamValue("process", reinterpret_cast<const clap_event_param_value*>(header));
    break;
  case CLAP_EVENT_MIDI:
    if (mChecks.EventSize("process", header, sizeof(clap_event_midi)))
      ApplyMidi(reinterpret_cast<const clap_event_midi*>(header));
    break;
  case CLAP_EVENT_MIDI_SYSEX:
    if (mChecks.EventSize("process", header, sizeof(clap_event_midi_sysex)))
      ApplySysEx(reinterpret_cast<const clap_event_midi_sysex*>(header));
    break;
  default:
    break;
  }
}

void IClapPlugin::ApplyParamValue(const char* function, const clap_event_param_value* event) {
  // Parameter ids are plain indices. Once below NParams() the id fits an int, so the narrowing and
  // the GetParam lookup stay in range.
  if (!mChecks.Index(function, event->param_id, uint64_t(NParams())))
    return;
  const int paramIdx = int(event->param_id);
  IParam* param = GetParam(paramIdx);
  // The id decides; a cookie is only the host echoing what get_info gave it.
  if (event->cookie && event->cookie != param)
    mChecks.Misbehaving(function, "cookie %p does not belong to parameter %d, ignored",
                        event->cookie, paramIdx);
  // A local copy, since the event is const and Normalized may clamp: 1.2 arrives below as 1.0.
  double value = event->value;
  if (!mChecks.Normalized(function, &value))
    return;
  // Truncation makes a switch on only at exactly 1.0; 0.99 becomes 0.
  if (param->Kind() == kTypeBool)
    value = std::trunc(value);
  param->SetNormalized(value);
  if (IEditor* graphics = GetGraphics())
    graphics->SetParameterFromPlug(paramIdx, value, true);
  // Called last, when the parameter and the editor already hold the new value.
  OnParamChange(paramIdx);
}

void IClapPlugin::ApplyNote(const clap_event_note* event, bool on) {
  // Matches NotePortsGet, which describes a single port at index 0. A wildcard port of -1 is
  // passed over too.
  if (event->port_index != 0)
    return;
  if (!mChecks.Note("process", event->key, event->channel, event->velocity))
    return;
  // Rounds to the nearest MIDI step: 0.5 gives int(64.0) = 64, and 1.0 gives int(127.5) = 127. A
  // note-on of velocity 0 means note-off in MIDI, so the quietest note-on is raised to 1.
  int velocity = int(event->velocity * 127.0 + 0.5);
  if (on && velocity < 2)
    velocity = 1;
  // The channel was checked to be 0..15, so it fills the low four bits without touching the
  // message type: a note-on for channel 3 is 0x93.
  const uint8_t status = uint8_t((on ? 0x90 : 0x80) | event->channel);
  const IMidiMsg msg(int(event->header.time), status, event->key, velocity);
  ReceiveMidiMsg(&msg);
}

void IClapPlugin::ApplyMidi(const clap_event_midi* event) {
  if (event->port_index != 0)
    return;
  if (!mChecks.MidiData("process", event->data[1], event->data[2]))
    return;
  const IMidiMsg msg(int(event->header.time), event->data[0], event->data[1], event->data[2]);
  ReceiveMidiMsg(&msg);
}

void IClapPlugin::ApplySysEx(const clap_event_midi_sysex* event) {
  if (event->port_index != 0)
    return;
  if (!mChecks.SysEx("process", event->buffer, event->size))
    return;
  // The message borrows the host's buffer without copying it, so a receiver that needs the bytes
  // after this call must copy them. The size check above keeps the cast to int32_t from going
  // negative.
  SysExMsg msg;
  msg.mOffset = int32_t(event->header.time);
  msg.mSize = int32_t(event->size);
  msg.mData = event->buffer;
  ReceiveSysEx(&msg);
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

} // namespace

void IClapPlugin::RunAudio(const clap_process* process, uint32_t nFrames) {
  if (nFrames == 0)
    return;
  const clap_audio_buffer* in = FirstPort(process->audio_inputs, process->audio_inputs_count);
  const clap_audio_buffer* out = FirstPort(process->audio_outputs, process->audio_outputs_count);
  const int nIn = PortChannels(in, NInChannels());
  const int nOut = PortChannels(out, NOutChannels());
  if (nIn < NInChannels() || nOut < NOutChannels())
    mChecks.Misbehaving("process",
                        "%d input and %d output channels for a plug-in of %d and %d; "
                        "the rest is silence",
                        nIn, nOut, NInChannels(), NOutChannels());
  // The output's format decides for both directions; the input's counts only when there is no
  // output. With neither, the plug-in still runs, in double precision and with no host channels.
  const bool use64 = out ? out->data64 != nullptr : (in ? in->data64 != nullptr : true);
  if (use64)
    RunAudioSlices<double>(in ? in->data64 : nullptr, nIn, out ? out->data64 : nullptr, nOut,
                           nFrames);
  else
    RunAudioSlices<float>(in ? in->data32 : nullptr, nIn, out ? out->data32 : nullptr, nOut,
                          nFrames);
}

template <class Sample>
void IClapPlugin::RunAudioSlices(Sample** in, int nIn, Sample** out, int nOut, uint32_t nFrames) {
  const uint32_t blockSize = uint32_t(GetBlockSize());
  // A port may lack the array for the chosen sample type, for instance float input beside double
  // output. It then counts as having no channels, so the loops below do not index a null array.
  if (!in)
    nIn = 0;
  if (!out)
    nOut = 0;
  // With a block size of 0 the slice loop would never advance, so the host's output channels are
  // cleared instead.
  if (blockSize == 0) {
    for (int c = 0; c < nOut; ++c)
      if (out[c])
        std::fill(out[c], out[c] + nFrames, Sample(0));
    return;
  }
  if (nFrames > blockSize)
    mChecks.Misbehaving("process", "%u frames past the activated maximum of %u, run in slices",
                        nFrames, blockSize);
  // The counts are capped at the plug-in's own channel numbers, so these arrays suffice as long as
  // those stay within kMaxChannels.
  Sample* sliceIn[kMaxChannels];
  Sample* sliceOut[kMaxChannels];
  // With a block size of 512, 1200 frames run as slices of 512, 512 and 176.
  for (uint32_t done = 0; done < nFrames; done += blockSize) {
    const uint32_t n = std::min(blockSize, nFrames - done);
    // A null channel stays null. Adding the offset would turn it into a bad pointer that no longer
    // tests as missing.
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
