// The CLAP side of a plug-in instance: owns the clap_plugin handed to the host, the host's
// pointers, the queue of outgoing parameter events and the host-state chunk. The C callbacks live
// in the Clap*.cpp files as thin trampolines; they check what the host hands over (HostChecks) and
// call the members below, which hold the logic.
#pragma once

#include "clap/ClapEditorHost.h"
#include "clap/HostChecks.h"
#include "clap/abi/clap.h"
#include "framework/Containers.h"
#include "framework/IAudioPlugin.h"
#include "framework/IStructs.h"
#include "framework/SpscRing.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class IClapPlugin : public IAudioPlugin {
public:
  // Main thread, from the factory. Calls nothing of the host.
  IClapPlugin(const clap_host* host, const IPluginDescriptor& descriptor);
  // Main thread, from the host's destroy.
  ~IClapPlugin() override;

  const clap_plugin* GetClapPlugin() const { return &mClapPlugin; }
  // The instance behind a clap_plugin of this binding, or null when the host hands over garbage.
  static IClapPlugin* FromClap(const clap_plugin* plugin);

  // Publishes the frames of output that follow the last input, what "clap.tail" answers. From the
  // audio thread with tellHost, which tells the host when they changed; from the main thread while
  // the audio does not run without it (the host asks after activate).
  void SetTailFrames(uint32_t frames, bool tellHost);
  // Any thread: asks the host for a main-thread callback, which arrives as OnHostCallback.
  void RequestHostCallback();
  // Main thread, no lock held: after init, after every state load, on the editor's tick, and
  // whenever the host answers RequestHostCallback. The place for work that must not run on the
  // audio thread or under the lock (reading files). The base does nothing.
  virtual void OnHostCallback() {}

  // IAudioPlugin operations that talk to the host.
  // Audio thread, no lock (start and stop processing): stopping resets.
  void OnProcessingChanged(bool active) override;
  // Main thread, the editor's timer: does what on_main_thread does, for hosts that never call it.
  void OnEditorTick() override;
  // Main thread, lock held: asks the host for the main-thread call that publishes again.
  void OnParamChangesWaiting() override { RequestHostCallback(); }
  // Main thread, construction or state save and load.
  bool AllocStateBuffer(int size) override;
  // Main thread (the editor's); lock taken when lock is true. Each queues one event for the host,
  // which process or flush hands over, and asks the host for a flush.
  void BeginParamGesture(int paramIdx, bool lock) override;
  void NotifyParamValue(int paramIdx, double normalizedValue, bool lock) override;
  void EndParamGesture(int paramIdx, bool lock) override;
  // Any thread.
  bool IsRenderingOffline() override;
  // Editor (main) thread, no lock: the host's request_resize; true when the host grants it.
  bool RequestEditorResize(int width, int height) override;

  // Where the host has taken the instance. A call out of CLAP's order gets a safe answer and a
  // HOST_MISBEHAVING line (none before init: until then the host may not be called).
  enum class Lifecycle : uint8_t { kCreated, kInitialised, kActivated, kProcessing };
  // Any thread: "created", "initialised", ... for messages.
  static const char* LifecycleName(Lifecycle lifecycle);

  // What the trampolines forward to, after their host checks.
  // Main thread; lock taken, released before OnHostCallback. A second init changes nothing.
  bool ClapInit();
  // Main thread, while deactivated; lock taken.
  bool ClapActivate(double sampleRate, uint32_t maxFrames);
  // Main thread, while activated; lock taken. Stops processing first when the host did not.
  void ClapDeactivate();
  // Main thread, just before the host's destroy deletes the instance: stops and deactivates
  // what the host left running.
  void ClapPrepareDestroy();
  // Audio thread; no lock (the three).
  bool ClapStartProcessing();
  void ClapStopProcessing();
  void ClapReset();
  // Audio thread; takes no lock and waits for nothing.
  clap_process_status ClapProcess(const clap_process* process);
  // Main thread, no lock.
  void ClapOnMainThread();

  // Main thread, no lock.
  uint32_t ParamsCount();
  // Main thread; lock taken (the four). The id or index is already checked.
  bool ParamsGetInfo(uint32_t index, clap_param_info* info);
  bool ParamsGetValue(clap_id id, double* value);
  bool ParamsValueToText(clap_id id, double value, char* buffer, uint32_t capacity);
  bool ParamsTextToValue(clap_id id, const char* text, double* value);
  // Audio thread while active, main thread otherwise; no lock.
  void ParamsFlush(const clap_input_events* in, const clap_output_events* out);

  // Main thread; lock taken. Load reads the stream before it takes the lock and, after releasing
  // it, calls OnHostCallback; it asks the host for no rescan (the host reads the values itself).
  bool StateSave(const clap_ostream* stream);
  bool StateLoad(const clap_istream* stream);

  // Main thread, no lock (constant channel counts).
  uint32_t AudioPortsCount(bool isInput);
  bool AudioPortsGet(uint32_t index, bool isInput, clap_audio_port_info* info);
  // Main thread; lock taken.
  uint32_t LatencyGet();
  bool RenderSet(clap_plugin_render_mode mode);
  // Main or audio thread, no lock: the tail the plug-in last published.
  uint32_t TailGet() const { return mTailFrames.load(std::memory_order_relaxed); }

  // Main thread, as the GUI extension asks; create (while it builds the editor), destroy,
  // get_size, set_size, show and hide take the lock, the others none.
  bool GuiIsApiSupported(const char* api, bool isFloating);
  bool GuiCreate(const char* api, bool isFloating);
  bool GuiSetScale(double scale);
  bool GuiSetParent(const clap_window* window);
  void GuiDestroy();
  bool GuiGetSize(uint32_t* width, uint32_t* height);
  bool GuiSetSize(uint32_t width, uint32_t height);
  bool GuiShow();
  bool GuiHide();
  // Main thread: the host's timer and descriptor callbacks, for the editor's window.
  void OnHostTimer(clap_id timerId) { mEditorHostLink.OnTimer(timerId); }
  void OnHostFd(int fd) { mEditorHostLink.OnFd(fd); }

  const HostChecks& Checks() const { return mChecks; }
  // Any thread.
  Lifecycle GetLifecycle() const { return mLifecycle.load(std::memory_order_acquire); }

  // The largest block a host may announce in activate; beyond it the scratch buffers would be
  // absurd, and only a broken host asks for it.
  static const uint32_t kMaxBlockSize = 1u << 20;
  // The most channels per direction the binding routes; the plug-in's own constant.
  static const int kMaxChannels = 8;

private:
  using ScopedLock = std::lock_guard<std::recursive_mutex>;

  // Main thread with the lock held, or the audio thread (start and stop processing).
  void SetLifecycle(Lifecycle lifecycle);
  // Any thread: false, with a log line, when the instance is not in at least the wanted state.
  bool CheckLifecycle(const char* function, Lifecycle wanted);
  // Main thread, no lock: reads the whole stream into chunk (sized to the state's capacity)
  // and leaves it at the size delivered; false on a stream error or a state too long.
  bool ReadStateStream(const clap_istream* stream, StateChunk* chunk);
  // Main thread, no lock: what was deferred to it (a batch that waited for room, OnHostCallback's
  // work, the editor's refresh, debug lines).
  void RunMainThreadWork();

  // The host's buffers of one process call, as the pieces between its events take them.
  struct HostBlock {
    uint32_t nFrames = 0;
    bool use64 = true;
    double** in64 = nullptr;
    double** out64 = nullptr;
    float** in32 = nullptr;
    float** out32 = nullptr;
    int nIn = 0;
    int nOut = 0;
    clap_audio_buffer* output = nullptr; // the first output port, for its constant_mask
    bool silentInput = false;
    bool allSkipped = true; // no piece ran the audio: the output is silence throughout
  };
  HostBlock TakeHostBlock(const clap_process* process, uint32_t nFrames);
  // Applies the events in order, running the audio up to each one that changes it; returns the
  // frame the audio has reached.
  uint32_t ApplyInputEvents(const clap_input_events* in, HostBlock& block);
  void ApplyEvent(const clap_event_header* header);
  void ApplyParamValue(const char* function, const clap_event_param_value* event);
  void WriteQueuedEvents(const char* function, const clap_output_events* out);
  void QueueParamEvent(int paramIdx, uint32_t kind, bool lock);
  double HostValue(int paramIdx);
  // Frames [begin, end) of the block.
  void RunAudio(HostBlock& block, uint32_t begin, uint32_t end);
  template <class Sample>
  void RunAudioSlices(Sample** in, int nIn, Sample** out, int nOut, uint32_t begin, uint32_t end);
  void ProcessSlice(double** in, int nIn, double** out, int nOut, int nFrames);
  void ProcessSlice(float** in, int nIn, float** out, int nOut, int nFrames);

  // The outgoing parameter events, index * 4 + kind, from the main thread to process or flush.
  static constexpr uint32_t kParamEventCapacity = 4096;

  StateChunk mState;
  std::atomic<bool> mOutputPending{false};
  SpscRing<uint32_t, kParamEventCapacity> mParamEventQueue;
  clap_plugin mClapPlugin;
  const clap_host* mHost;
  void (*mRequestFlush)(const clap_host* host) = nullptr;
  bool (*mRequestResize)(const clap_host* host, uint32_t width, uint32_t height) = nullptr;
  void (*mTailChanged)(const clap_host* host) = nullptr;
  std::atomic<uint32_t> mTailFrames{0};
  clap_xwnd mParentWindow = 0;
  bool mHostGaveScale = false; // gui.set_scale came since gui.create
  uint32_t mEditorWidth = 0;
  uint32_t mEditorHeight = 0;
  HostChecks mChecks;
  ClapEditorHost mEditorHostLink;
  std::atomic<Lifecycle> mLifecycle{Lifecycle::kCreated};
  // A process call out of order is logged once per state, not once per block.
  std::atomic<bool> mProcessFaultLogged{false};
  // Set on the main thread while init or a state load runs the reactions whose main-thread work
  // they then do themselves, so the host is not asked for it; read on any thread.
  std::atomic<bool> mMainThreadWorkFollows{false};
};
