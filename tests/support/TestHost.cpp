#include "tests/support/TestHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>

const clap_plugin_entry* LoadClapEntry(const char* path) {
  static std::mutex mutex;
  static std::map<std::string, const clap_plugin_entry*> entries;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = entries.find(path);
  if (found != entries.end())
    return found->second;
  const clap_plugin_entry* entry = nullptr;
  if (void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL))
    entry = static_cast<const clap_plugin_entry*>(dlsym(library, "clap_entry"));
  else
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
  entries[path] = entry;
  return entry;
}

const clap_plugin_factory* LoadClapFactory(const char* path) {
  const clap_plugin_entry* entry = LoadClapEntry(path);
  if (!entry || !entry->init(path))
    return nullptr;
  return static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// ---- TestHost ----

namespace {

// Any thread, like a host's: each request is only counted.
void RequestRestart(const clap_host* host) {
  ++static_cast<TestHost*>(host->host_data)->requestRestartCount;
}
void RequestProcess(const clap_host* host) {
  ++static_cast<TestHost*>(host->host_data)->requestProcessCount;
}
void RequestCallback(const clap_host* host) {
  ++static_cast<TestHost*>(host->host_data)->requestCallbackCount;
}

// Main thread (rescan, clear) or any thread (request_flush): counted only.
void Rescan(const clap_host* host, clap_param_rescan_flags) {
  ++static_cast<TestHost*>(host->host_data)->rescanCount;
}
void Clear(const clap_host* host, clap_id, clap_param_clear_flags) {
  ++static_cast<TestHost*>(host->host_data)->clearCount;
}
void RequestFlush(const clap_host* host) {
  ++static_cast<TestHost*>(host->host_data)->requestFlushCount;
}
const clap_host_params kHostParams = {Rescan, Clear, RequestFlush};

// Any thread: the answers the test chose, whatever thread asks.
bool IsMainThread(const clap_host* host) {
  return static_cast<TestHost*>(host->host_data)->options.isMainThread;
}
bool IsAudioThread(const clap_host* host) {
  return static_cast<TestHost*>(host->host_data)->options.isAudioThread;
}
const clap_host_thread_check kHostThreadCheck = {IsMainThread, IsAudioThread};

} // namespace

TestHost::TestHost(TestHostOptions hostOptions) : options(std::move(hostOptions)) {
  mHost.clap_version = options.version;
  mHost.host_data = this;
  mHost.name = options.name.c_str();
  mHost.vendor = "Quillmoor tests";
  mHost.url = nullptr;
  mHost.version = "1.0";
  mHost.get_extension = GetExtension;
  mHost.request_restart = RequestRestart;
  mHost.request_process = RequestProcess;
  mHost.request_callback = RequestCallback;
}

TestHost* TestHost::From(const clap_host* host) {
  return static_cast<TestHost*>(host->host_data);
}

// Any thread.
const void* TestHost::GetExtension(const clap_host* host, const char* id) {
  static const clap_host_log hostLog = {
      // Any thread: kept under the log mutex.
      [](const clap_host* h, clap_log_severity severity, const char* message) {
        TestHost* self = From(h);
        std::lock_guard<std::mutex> lock(self->mLogMutex);
        self->mLogs.push_back({severity, message ? message : ""});
      }};
  TestHost* self = From(host);
  ++self->getExtensionCount;
  if (!id)
    return nullptr;
  if (self->options.offerParams && !std::strcmp(id, CLAP_EXT_PARAMS))
    return &kHostParams;
  if (self->options.offerLog && !std::strcmp(id, CLAP_EXT_LOG))
    return &hostLog;
  if (self->options.offerThreadCheck && !std::strcmp(id, CLAP_EXT_THREAD_CHECK))
    return &kHostThreadCheck;
  return nullptr;
}

std::vector<TestHost::LogEntry> TestHost::Logs() const {
  std::lock_guard<std::mutex> lock(mLogMutex);
  return mLogs;
}

bool TestHost::Logged(clap_log_severity severity, const char* text) const {
  std::lock_guard<std::mutex> lock(mLogMutex);
  return std::any_of(mLogs.begin(), mLogs.end(), [&](const LogEntry& entry) {
    return entry.severity == severity && entry.message.find(text) != std::string::npos;
  });
}

void TestHost::ClearLogs() {
  std::lock_guard<std::mutex> lock(mLogMutex);
  mLogs.clear();
}

// ---- TestPlugin ----

TestPlugin::TestPlugin(TestHost& host, const char* path, const char* pluginId) {
  const clap_plugin_factory* factory = LoadClapFactory(path);
  if (!factory)
    return;
  if (!pluginId) {
    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    if (!descriptor)
      return;
    pluginId = descriptor->id;
  }
  mPlugin = factory->create_plugin(factory, host.Get(), pluginId);
}

TestPlugin::~TestPlugin() {
  if (!mPlugin)
    return;
  StopProcessing();
  Deactivate();
  mPlugin->destroy(mPlugin);
}

bool TestPlugin::Init() {
  return mPlugin->init(mPlugin);
}

bool TestPlugin::Activate(double sampleRate, uint32_t maxFrames) {
  mActive = mPlugin->activate(mPlugin, sampleRate, 1, maxFrames);
  return mActive;
}

void TestPlugin::Deactivate() {
  if (mActive)
    mPlugin->deactivate(mPlugin);
  mActive = false;
}

bool TestPlugin::StartProcessing() {
  mProcessing = mPlugin->start_processing(mPlugin);
  return mProcessing;
}

void TestPlugin::StopProcessing() {
  if (mProcessing)
    mPlugin->stop_processing(mPlugin);
  mProcessing = false;
}

bool TestPlugin::Ready(double sampleRate, uint32_t maxFrames) {
  return mPlugin && Init() && Activate(sampleRate, maxFrames) && StartProcessing();
}

// ---- Event lists ----

namespace {

std::vector<uint64_t> CopyBytes(const void* bytes, size_t size) {
  std::vector<uint64_t> words((size + 7) / 8);
  std::memcpy(words.data(), bytes, size);
  return words;
}

} // namespace

InputEvents::InputEvents() {
  mList.ctx = this;
  // size and get: audio thread (process) or main thread (flush).
  mList.size = [](const clap_input_events* list) {
    return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->mEvents.size());
  };
  mList.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
    const auto& events = static_cast<const InputEvents*>(list->ctx)->mEvents;
    if (index >= events.size())
      return nullptr;
    return reinterpret_cast<const clap_event_header*>(events[index].data());
  };
}

void InputEvents::AddBytes(const void* bytes, size_t size) {
  mEvents.push_back(CopyBytes(bytes, std::max(size, sizeof(clap_event_header))));
}

OutputEvents::OutputEvents(int accept) : mAccept(accept) {
  mList.ctx = this;
  // Audio thread (process) or main thread (flush).
  mList.try_push = [](const clap_output_events* list, const clap_event_header* event) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    if (!event || (self->mAccept >= 0 && self->mEvents.size() >= size_t(self->mAccept))) {
      ++self->refused;
      return false;
    }
    self->mEvents.push_back(CopyBytes(event, std::max<size_t>(event->size, sizeof *event)));
    return true;
  };
}

const clap_event_header* OutputEvents::At(size_t index) const {
  if (index >= mEvents.size())
    return nullptr;
  return reinterpret_cast<const clap_event_header*>(mEvents[index].data());
}

// ---- Streams ----

namespace {

// How many of `size` bytes pass in one call, or -1 for an error.
int64_t Passing(const StreamLimits& limits, uint64_t passed, uint64_t size) {
  if (limits.failAfter >= 0 && passed >= uint64_t(limits.failAfter))
    return -1;
  uint64_t n = std::min(size, limits.maxPerCall);
  if (limits.failAfter >= 0)
    n = std::min(n, uint64_t(limits.failAfter) - passed);
  return int64_t(n);
}

} // namespace

OutputStream::OutputStream(StreamLimits limits) : mLimits(limits) {
  mStream.ctx = this;
  mStream.write = Write;
}

// Main thread, during state save.
int64_t OutputStream::Write(const clap_ostream* stream, const void* buffer, uint64_t size) {
  auto* self = static_cast<OutputStream*>(stream->ctx);
  ++self->calls;
  const int64_t n = Passing(self->mLimits, self->bytes.size(), size);
  if (n > 0) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), bytes, bytes + n);
  }
  return n;
}

InputStream::InputStream(std::vector<uint8_t> bytes, StreamLimits limits)
    : mBytes(std::move(bytes)), mLimits(limits) {
  mStream.ctx = this;
  mStream.read = Read;
}

// Main thread, during state load.
int64_t InputStream::Read(const clap_istream* stream, void* buffer, uint64_t size) {
  auto* self = static_cast<InputStream*>(stream->ctx);
  ++self->calls;
  const uint64_t left = self->mBytes.size() - self->mPosition;
  const int64_t n = Passing(self->mLimits, self->mPosition, std::min(size, left));
  if (n > 0) {
    std::memcpy(buffer, self->mBytes.data() + self->mPosition, size_t(n));
    self->mPosition += size_t(n);
  }
  return n;
}

// ---- Audio ----

template <class Sample>
AudioPort<Sample>::AudioPort(uint32_t channels, uint32_t frames)
    : pointers(channels), mSamples(channels, std::vector<Sample>(frames, Sample(0))) {
  for (uint32_t c = 0; c < channels; ++c)
    pointers[c] = mSamples[c].data();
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

// ---- Events ----

namespace {

clap_event_header Header(uint32_t size, uint32_t time, uint16_t type) {
  return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

} // namespace

clap_event_param_value ParamValueEvent(uint32_t time, clap_id id, double value, void* cookie) {
  clap_event_param_value event;
  event.header = Header(sizeof event, time, CLAP_EVENT_PARAM_VALUE);
  event.param_id = id;
  event.cookie = cookie;
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = value;
  return event;
}

clap_event_note NoteEvent(uint32_t time, uint16_t type, int16_t key, double velocity,
                          int16_t channel, int16_t port) {
  clap_event_note event;
  event.header = Header(sizeof event, time, type);
  event.note_id = -1;
  event.port_index = port;
  event.channel = channel;
  event.key = key;
  event.velocity = velocity;
  return event;
}

clap_event_midi MidiEvent(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
  clap_event_midi event;
  event.header = Header(sizeof event, time, CLAP_EVENT_MIDI);
  event.port_index = 0;
  event.data[0] = status;
  event.data[1] = data1;
  event.data[2] = data2;
  return event;
}
