#include "tools/desktop/CorrectionSink.h"

#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace {

const char kSinkName[] = "quillmoor";
const char kOutputName[] = "quillmoor.output";
const char kSinkDescription[] = "Quillmoor headphone correction";
const uint32_t kChannels = 2;

const spa_pod* PlanarStereoFormat(spa_pod_builder* builder) {
  spa_audio_info_raw info;
  std::memset(&info, 0, sizeof info);
  info.format = SPA_AUDIO_FORMAT_F32P;
  info.channels = kChannels;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  return spa_format_audio_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}

// A vDSO read of the clock: no system call on the audio thread.
uint64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint32_t BufferFrames(const spa_buffer* buffer, uint32_t channel) {
  if (!buffer || channel >= buffer->n_datas || !buffer->datas[channel].data)
    return 0;
  return buffer->datas[channel].maxsize / sizeof(float);
}

} // namespace

// Audio thread for process; main thread for the others.
const pw_stream_events CorrectionSink::kCaptureEvents = [] {
  pw_stream_events events;
  std::memset(&events, 0, sizeof events);
  events.version = PW_VERSION_STREAM_EVENTS;
  events.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format)
      static_cast<CorrectionSink*>(data)->OnFormat(param);
  };
  events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
    static_cast<CorrectionSink*>(data)->OnCaptureState(state);
  };
  events.process = [](void* data) { static_cast<CorrectionSink*>(data)->OnCaptureProcess(); };
  return events;
}();

// Audio thread for process; the thread that sets the io area for io_changed; main thread for the
// others.
const pw_stream_events CorrectionSink::kPlaybackEvents = [] {
  pw_stream_events events;
  std::memset(&events, 0, sizeof events);
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
    static_cast<CorrectionSink*>(data)->OnStreamState(state, error);
  };
  events.io_changed = [](void* data, uint32_t id, void* area, uint32_t size) {
    if (id == SPA_IO_Position)
      static_cast<CorrectionSink*>(data)->mPosition.store(
          size >= sizeof(spa_io_position) ? static_cast<spa_io_position*>(area) : nullptr);
  };
  events.process = [](void* data) { static_cast<CorrectionSink*>(data)->OnPlaybackProcess(); };
  return events;
}();

CorrectionSink::CorrectionSink(MainLoop& loop, pw_core* core, DesktopPlugin& plugin, Events events)
    : mLoop(loop), mCore(core), mPlugin(plugin), mEvents(std::move(events)) {
  mOutEvents.ctx = this;
  mOutEvents.try_push = PushEvent;
  mWaker = mLoop.AddWakeup([this] { ServeAudioRequests(); });
}

CorrectionSink::~CorrectionSink() {
  if (mPlayback)
    pw_stream_destroy(mPlayback);
  if (mCapture)
    pw_stream_destroy(mCapture);
  Deactivate();
}

bool CorrectionSink::Connect(std::string& error) {
  // One link group: the session manager never links the sink's output back into its input. No
  // node group and no node.passive: with either, a sink that has played once was never
  // scheduled again; the program makes its links passive itself while nothing plays.
  mCapture = pw_stream_new(mCore, kSinkName,
                           pw_properties_new(PW_KEY_NODE_NAME, kSinkName, PW_KEY_NODE_DESCRIPTION,
                                             kSinkDescription, PW_KEY_MEDIA_CLASS, "Audio/Sink",
                                             "node.link-group", "quillmoor", PW_KEY_MEDIA_NAME,
                                             kSinkDescription, nullptr));
  mPlayback =
      pw_stream_new(mCore, kOutputName,
                    pw_properties_new(PW_KEY_NODE_NAME, kOutputName, PW_KEY_NODE_DESCRIPTION,
                                      kSinkDescription, PW_KEY_MEDIA_CLASS, "Stream/Output/Audio",
                                      "node.link-group", "quillmoor", PW_KEY_NODE_DONT_RECONNECT,
                                      "true", PW_KEY_MEDIA_NAME, kSinkDescription, nullptr));
  if (!mCapture || !mPlayback) {
    error = "PipeWire refused the sink's streams";
    return false;
  }
  pw_stream_add_listener(mCapture, &mCaptureListener, &kCaptureEvents, this);
  pw_stream_add_listener(mPlayback, &mPlaybackListener, &kPlaybackEvents, this);

  uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  const spa_pod* params[1] = {PlanarStereoFormat(&builder)};
  const auto flags = pw_stream_flags(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(mCapture, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) {
    error = "PipeWire refused to connect the sink";
    return false;
  }
  builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  params[0] = PlanarStereoFormat(&builder);
  // Not autoconnected: the program links it to the device it chose, passively.
  if (pw_stream_connect(mPlayback, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                        pw_stream_flags(flags | PW_STREAM_FLAG_TRIGGER), params, 1) < 0) {
    error = "PipeWire refused to connect the sink's output";
    return false;
  }
  return true;
}

uint32_t CorrectionSink::CaptureNodeId() const {
  return mCapture ? pw_stream_get_node_id(mCapture) : SPA_ID_INVALID;
}

uint32_t CorrectionSink::PlaybackNodeId() const {
  return mPlayback ? pw_stream_get_node_id(mPlayback) : SPA_ID_INVALID;
}

// Audio thread: the input's cycle triggers the output's, which does the work. The input's buffer
// is taken and given back here: a cycle whose output does not run (its trigger fails while the
// graph is still placing it, as when the sink's monitor is read before anything plays) found no
// buffer to give back after the trigger, and two such cycles held all of the input's buffers,
// which left the sink silent for good.
void CorrectionSink::OnCaptureProcess() {
  while (pw_buffer* next = pw_stream_dequeue_buffer(mCapture)) {
    if (mInput)
      pw_stream_queue_buffer(mCapture, mInput);
    mInput = next;
  }
  pw_stream_trigger_process(mPlayback);
  if (mInput) {
    pw_stream_queue_buffer(mCapture, mInput);
    mInput = nullptr;
  }
}

// Audio thread: waits for nothing, allocates nothing, calls nothing but the plug-in's process.
void CorrectionSink::OnPlaybackProcess() {
  DesktopPlugin::MarkAudioThread(true);
  pw_buffer* in = mInput;
  mInput = nullptr;
  pw_buffer* out = pw_stream_dequeue_buffer(mPlayback);
  if (!out) {
    if (in)
      pw_stream_queue_buffer(mCapture, in);
    return;
  }
  spa_buffer* outBuffer = out->buffer;
  uint32_t frames = std::min(BufferFrames(outBuffer, 0), BufferFrames(outBuffer, 1));
  if (out->requested)
    frames = std::min<uint32_t>(frames, uint32_t(out->requested));
  const spa_io_position* position = mPosition.load(std::memory_order_relaxed);
  const uint32_t rate = position ? position->clock.rate.denom : 0;
  // A triggered stream's request keeps the quantum it was first given: after the graph's quantum
  // shrinks, a buffer of the old size stalls the output and the sink with it.
  if (position && position->clock.duration > 0)
    frames = std::min<uint32_t>(frames, uint32_t(position->clock.duration));

  float* outputs[kChannels] = {nullptr, nullptr};
  for (uint32_t c = 0; c < kChannels && frames > 0; ++c)
    outputs[c] = static_cast<float*>(outBuffer->datas[c].data);

  bool processed = false;
  int expected = kFree;
  if (frames > 0 && mOwner.compare_exchange_strong(expected, kAudio, std::memory_order_acquire)) {
    if (mActive && (rate == 0 || rate == uint32_t(mActiveRate)) && frames <= mActiveMaxFrames) {
      float* inputs[kChannels];
      for (uint32_t c = 0; c < kChannels; ++c) {
        inputs[c] = mSilentInput.data();
        const spa_buffer* inBuffer = in ? in->buffer : nullptr;
        if (inBuffer && c < inBuffer->n_datas && inBuffer->datas[c].data) {
          const spa_data& data = inBuffer->datas[c];
          const uint32_t offset = std::min(data.chunk->offset, data.maxsize);
          const uint32_t size = std::min(data.chunk->size, data.maxsize - offset);
          if (size / sizeof(float) >= frames)
            inputs[c] = reinterpret_cast<float*>(static_cast<uint8_t*>(data.data) + offset);
        }
      }
      if (!mProcessing)
        mProcessing = mPlugin.Get()->start_processing(mPlugin.Get());
      if (mProcessing) {
        static const clap_input_events kNoEvents = {
            nullptr, [](const clap_input_events*) -> uint32_t { return 0; },
            [](const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; }};
        clap_audio_buffer input = {inputs, nullptr, kChannels, 0, 0};
        clap_audio_buffer output = {outputs, nullptr, kChannels, 0, 0};
        clap_process process;
        std::memset(&process, 0, sizeof process);
        process.steady_time = mSteadyTime;
        process.frames_count = frames;
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = &kNoEvents;
        process.out_events = &mOutEvents;
        const uint64_t start = MonotonicNanoseconds();
        processed = mPlugin.Get()->process(mPlugin.Get(), &process) != CLAP_PROCESS_ERROR;
        const uint64_t took = MonotonicNanoseconds() - start;
        mSteadyTime += frames;
        mProcessCalls.fetch_add(1, std::memory_order_relaxed);
        mProcessNs.fetch_add(took, std::memory_order_relaxed);
        if (took > mWorstNs.load(std::memory_order_relaxed))
          mWorstNs.store(took, std::memory_order_relaxed);
      }
    } else {
      mWantedRate.store(rate, std::memory_order_relaxed);
      mWantedFrames.store(frames, std::memory_order_relaxed);
      mWaker.Wake();
    }
    mOwner.store(kFree, std::memory_order_release);
  }
  if (!processed)
    Silence(outputs, frames);
  for (uint32_t c = 0; c < kChannels && c < outBuffer->n_datas; ++c) {
    spa_chunk* chunk = outBuffer->datas[c].chunk;
    chunk->offset = 0;
    chunk->stride = sizeof(float);
    chunk->size = frames * sizeof(float);
  }
  pw_stream_queue_buffer(mPlayback, out);
  if (in)
    pw_stream_queue_buffer(mCapture, in);
  mLastQuantum.store(frames, std::memory_order_relaxed);
  mCycles.fetch_add(1, std::memory_order_relaxed);
}

void CorrectionSink::Silence(float* const out[2], uint32_t frames) {
  for (uint32_t c = 0; c < kChannels; ++c)
    if (out[c])
      std::fill(out[c], out[c] + frames, 0.0f);
}

// Audio thread (process) or main thread (flush): only a flag, raised once per wakeup.
bool CorrectionSink::PushEvent(const clap_output_events* list, const clap_event_header* event) {
  CorrectionSink* self = static_cast<CorrectionSink*>(list->ctx);
  if (event && event->type == CLAP_EVENT_PARAM_VALUE &&
      !self->mParamsChanged.exchange(true, std::memory_order_relaxed))
    self->mWaker.Wake();
  return true;
}

// Main thread: what the audio thread asked for.
void CorrectionSink::ServeAudioRequests() {
  if (mParamsChanged.exchange(false) && mEvents.paramsChanged)
    mEvents.paramsChanged();
  const uint32_t rate = mWantedRate.exchange(0);
  const uint32_t frames = mWantedFrames.exchange(0);
  if (rate > 0 || frames > 0) {
    const double newRate = rate > 0 ? double(rate) : (mActiveRate > 0 ? mActiveRate : mFormatRate);
    if (newRate > 0)
      Reactivate(newRate, std::max({frames, mMaxQuantum, mActiveMaxFrames}));
  }
}

// Main thread: a format carries the rate the graph runs the sink at.
void CorrectionSink::OnFormat(const spa_pod* param) {
  if (!param)
    return;
  spa_audio_info_raw info;
  std::memset(&info, 0, sizeof info);
  if (spa_format_audio_raw_parse(param, &info) < 0 || info.rate == 0)
    return;
  mFormatRate = info.rate;
  if (!mActive || mActiveRate != mFormatRate)
    Reactivate(mFormatRate, std::max(mMaxQuantum, mActiveMaxFrames));
}

void CorrectionSink::SetMaxQuantum(uint32_t frames) {
  mMaxQuantum = frames;
  if (mActive && frames > mActiveMaxFrames)
    Reactivate(mActiveRate, frames);
}

// Main thread: a paused input leaves buffers queued on both sides; they go back, or the next
// playback would find none.
void CorrectionSink::OnCaptureState(pw_stream_state state) {
  if (state == PW_STREAM_STATE_PAUSED) {
    pw_stream_flush(mCapture, false);
    pw_stream_flush(mPlayback, false);
  }
}

// Main thread.
void CorrectionSink::OnStreamState(pw_stream_state state, const char* error) {
  OnCaptureState(state);
  const bool streaming = state == PW_STREAM_STATE_STREAMING;
  if (state == PW_STREAM_STATE_ERROR && mEvents.failed)
    mEvents.failed(error ? error : "the sink's stream failed");
  if (streaming != mStreaming) {
    mStreaming = streaming;
    if (mEvents.stateChanged)
      mEvents.stateChanged();
  }
}

void CorrectionSink::TakeFromAudio() {
  for (;;) {
    int expected = kFree;
    if (mOwner.compare_exchange_weak(expected, kMain, std::memory_order_acquire))
      return;
    sched_yield();
  }
}

void CorrectionSink::FlushWhenIdle() {
  if (mStreaming)
    return;
  TakeFromAudio();
  mPlugin.Flush(&mOutEvents);
  mOwner.store(kFree, std::memory_order_release);
  ServeAudioRequests();
}

// Main thread, with the audio thread kept out: stop_processing is called here rather than on the
// audio thread, since a suspended graph runs no cycle that could.
void CorrectionSink::Reactivate(double rate, uint32_t maxFrames) {
  if (maxFrames == 0)
    maxFrames = 8192;
  TakeFromAudio();
  StopPlugin();
  mSilentInput.assign(maxFrames, 0.0f);
  const clap_plugin* plugin = mPlugin.Get();
  mActive = plugin->activate(plugin, rate, 1, maxFrames);
  mActiveRate = mActive ? rate : 0.0;
  mActiveMaxFrames = mActive ? maxFrames : 0;
  mOwner.store(kFree, std::memory_order_release);
  if (!mActive && mEvents.failed)
    mEvents.failed("the plug-in refused to run at " + std::to_string(int(rate)) + " Hz");
}

void CorrectionSink::Deactivate() {
  TakeFromAudio();
  StopPlugin();
  mOwner.store(kFree, std::memory_order_release);
}

// Main thread, owning the plug-in.
void CorrectionSink::StopPlugin() {
  const clap_plugin* plugin = mPlugin.Get();
  if (mProcessing)
    plugin->stop_processing(plugin);
  if (mActive)
    plugin->deactivate(plugin);
  mProcessing = false;
  mActive = false;
}
