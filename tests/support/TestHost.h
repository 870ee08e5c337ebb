// A small CLAP host for tests, benchmarks and fuzz targets: loads the built plug-in through
// clap_entry, creates instances through the factory, and offers the objects a host hands over
// (event lists, streams, audio buffers), each able to misbehave on request.
//
//   TestHost host;                         // offers "clap.params" and "clap.log"
//   TestPlugin plugin(host);               // QUILLMOOR_CLAP_PATH in tests declared NEEDS_CLAP
//   ASSERT_TRUE(plugin.Ready(48000.0, 512));
//   AudioPort64 in(2, 64), out(2, 64);
//   InputEvents events(std::vector<clap_event_param_value>{ParamValueEvent(0, 3, 0.5)});
//   events.Add(NoteEvent(2, CLAP_EVENT_NOTE_ON, 60, 1.0));
//   OutputEvents pushed;
//   clap_process_t process = MakeProcess(64, in, out, events, pushed);
//   plugin->process(plugin.Get(), &process);
#pragma once

#include "clap/abi/clap.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The entry of the shared object at path, opened once per process and never closed (unloading
// would cost the sanitizers their symbols). Null, with the reason on stderr, when it cannot load.
const clap_plugin_entry* LoadClapEntry(const char* path);
// The factory through entry init and get_factory("clap.plugin-factory"); null when refused.
const clap_plugin_factory* LoadClapFactory(const char* path);

struct TestHostOptions {
  std::string name = "Quillmoor test host";
  clap_version version = CLAP_VERSION;
  bool offerParams = true;       // "clap.params": counts request_flush, rescan and clear
  bool offerLog = true;          // "clap.log": keeps every message
  bool offerThreadCheck = false; // "clap.thread-check": answers the two flags below
  bool isMainThread = true;
  bool isAudioThread = false;
};

class TestHost {
public:
  explicit TestHost(TestHostOptions options = TestHostOptions());
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  const clap_host* Get() const { return &mHost; }

  struct LogEntry {
    clap_log_severity severity;
    std::string message;
  };
  // Any thread may log; read these from the test's thread once the plug-in is quiet.
  std::vector<LogEntry> Logs() const;
  // Whether a message of that severity containing text was logged.
  bool Logged(clap_log_severity severity, const char* text) const;
  void ClearLogs();

  TestHostOptions options;
  int requestFlushCount = 0;
  int requestCallbackCount = 0;
  int requestProcessCount = 0;
  int requestRestartCount = 0;
  int rescanCount = 0;
  int clearCount = 0;
  int getExtensionCount = 0;

private:
  static const void* GetExtension(const clap_host* host, const char* id);
  static TestHost* From(const clap_host* host);

  clap_host mHost;
  mutable std::mutex mLogMutex;
  std::vector<LogEntry> mLogs;
};

// One instance from the factory, destroyed (after stop_processing and deactivate when needed)
// with this object. Get() is null when create_plugin refused.
class TestPlugin {
public:
#ifdef QUILLMOOR_CLAP_PATH
  explicit TestPlugin(TestHost& host, const char* path = QUILLMOOR_CLAP_PATH,
                      const char* pluginId = nullptr);
#else
  TestPlugin(TestHost& host, const char* path, const char* pluginId = nullptr);
#endif
  ~TestPlugin();
  TestPlugin(const TestPlugin&) = delete;
  TestPlugin& operator=(const TestPlugin&) = delete;

  const clap_plugin* Get() const {
    return mPlugin;
  }
  const clap_plugin* operator->() const {
    return mPlugin;
  }

  bool Init();
  bool Activate(double sampleRate, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  // init, activate and start_processing in a row.
  bool Ready(double sampleRate, uint32_t maxFrames);

  template <class Extension> const Extension* Ext(const char* id) const {
    return static_cast<const Extension*>(mPlugin->get_extension(mPlugin, id));
  }
  const clap_plugin_params* Params() const {
    return Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  }
  const clap_plugin_state* State() const {
    return Ext<clap_plugin_state>(CLAP_EXT_STATE);
  }

private:
  const clap_plugin* mPlugin = nullptr;
  bool mActive = false;
  bool mProcessing = false;
};

// An input event list built event by event. Each event is stored as the bytes given, so a test
// can hand over headers that lie about their size.
class InputEvents {
public:
  InputEvents();
  template <class Event> explicit InputEvents(const std::vector<Event>& events) : InputEvents() {
    for (const Event& event : events)
      Add(event);
  }
  InputEvents(const InputEvents&) = delete;
  InputEvents& operator=(const InputEvents&) = delete;
  template <class Event> void Add(const Event& event) { AddBytes(&event, sizeof event); }
  void AddBytes(const void* bytes, size_t size);
  const clap_input_events* Get() const { return &mList; }
  size_t Count() const { return mEvents.size(); }

private:
  std::vector<std::vector<uint64_t>> mEvents; // uint64_t keeps every event 8-byte aligned
  clap_input_events mList;
};

// An output event list that keeps a copy of every accepted push. After `accept` pushes it refuses
// every further one (negative: accepts all).
class OutputEvents {
public:
  explicit OutputEvents(int accept = -1);
  OutputEvents(const OutputEvents&) = delete;
  OutputEvents& operator=(const OutputEvents&) = delete;
  const clap_output_events* Get() const { return &mList; }
  size_t Count() const { return mEvents.size(); }
  const clap_event_header* At(size_t index) const;
  // The event at index as its record, or null when its type differs.
  template <class Event> const Event* As(size_t index, uint16_t type) const {
    const clap_event_header* header = At(index);
    return header && header->type == type ? reinterpret_cast<const Event*>(header) : nullptr;
  }
  void Clear() { mEvents.clear(); }
  int refused = 0;

private:
  int mAccept;
  std::vector<std::vector<uint64_t>> mEvents;
  clap_output_events mList;
};

// Stream behaviour: at most maxPerCall bytes per call (0 makes no progress), and an error (-1)
// once failAfter bytes have passed (negative: never).
struct StreamLimits {
  uint64_t maxPerCall = UINT64_MAX;
  int64_t failAfter = -1;
};

class OutputStream {
public:
  explicit OutputStream(StreamLimits limits = StreamLimits());
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  const clap_ostream* Get() const { return &mStream; }
  std::vector<uint8_t> bytes;
  int calls = 0;

private:
  static int64_t Write(const clap_ostream* stream, const void* buffer, uint64_t size);
  StreamLimits mLimits;
  clap_ostream mStream;
};

class InputStream {
public:
  explicit InputStream(std::vector<uint8_t> bytes, StreamLimits limits = StreamLimits());
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  const clap_istream* Get() const { return &mStream; }
  int calls = 0;

private:
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size);
  std::vector<uint8_t> mBytes;
  size_t mPosition = 0;
  StreamLimits mLimits;
  clap_istream mStream;
};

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

// Events as a host sends them: core space, flags 0.
clap_event_param_value ParamValueEvent(uint32_t time, clap_id id, double value,
                                       void* cookie = nullptr);
clap_event_note NoteEvent(uint32_t time, uint16_t type, int16_t key, double velocity,
                          int16_t channel = 0, int16_t port = 0);
clap_event_midi MidiEvent(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
