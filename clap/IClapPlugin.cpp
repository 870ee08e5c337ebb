/*
 * Takes a plug-in instance through created, initialised, activated and processing as the host
 * calls, with mLifecycle deciding what each call may do. Parameter edits travel the other way:
 * they are queued as packed integers, the host is asked for a flush, and WriteQueuedEvents later
 * turns them into CLAP events. Work unfit for the audio thread or the lock waits for
 * RunMainThreadWork, reached from the host's callback or the editor's timer.
 */
#include "clap/IClapPlugin.h"

#include "clap/ClapExtensions.h"
#include "framework/DebugLog.h"

#include <cstring>

namespace {

// Entry kinds of the parameter event queue: index * 4 + kind.
enum : uint32_t { kParamValueEntry = 0, kGestureBeginEntry = 1, kGestureEndEntry = 2 };
} // namespace

IClapPlugin::IClapPlugin(const clap_host* host, const IPluginDescriptor& descriptor)
    : IAudioPlugin(descriptor), mClapPlugin(kClapPluginCallbacks), mHost(host), mChecks(host),
      mEditorHostLink(host, &mChecks) {
  // An assertion fits here because the channel counts are the plug-in's own and not host input.
  QM_ASSERT(NInChannels() <= kMaxChannels && NOutChannels() <= kMaxChannels,
            "NInChannels() <= kMaxChannels && NOutChannels() <= kMaxChannels");
  SetInputConnections(0, NInChannels(), true);
  SetOutputConnections(0, NOutChannels(), true);
  // Each instance has its own copy of the callback table, so this field can lead from the host's
  // pointer back to the instance; FromClap depends on it.
  mClapPlugin.plugin_data = this;
  mEditorHost = &mEditorHostLink;
  // A preliminary size; ClapActivate brings in the host's.
  SetBlockSize(1024);
}

IClapPlugin::~IClapPlugin() = default;

IClapPlugin* IClapPlugin::FromClap(const clap_plugin* plugin) {
  // The cast from void* is right only because the constructor stored an IClapPlugin*; a base-class
  // pointer stored there could have another address.
  return plugin ? static_cast<IClapPlugin*>(plugin->plugin_data) : nullptr;
}

void IClapPlugin::RequestHostCallback() {
  // Before init the host may not be called; inside init and a state load the work is done before
  // they return.
  if (mLifecycle == Lifecycle::kCreated || mMainThreadWorkFollows)
    return;
  if (mHost && mHost->request_callback)
    mHost->request_callback(mHost);
}

// ---- Lifecycle ----

const char* IClapPlugin::LifecycleName(Lifecycle lifecycle) {
  switch (lifecycle) {
  case Lifecycle::kCreated:
    return "created";
  case Lifecycle::kInitialised:
    return "initialised";
  case Lifecycle::kActivated:
    return "activated";
  case Lifecycle::kProcessing:
    return "processing";
  }
  return "unknown";
}

void IClapPlugin::SetLifecycle(Lifecycle lifecycle) {
  mLifecycle = lifecycle;
  mProcessFaultLogged = false;
}

bool IClapPlugin::CheckLifecycle(const char* function, Lifecycle wanted) {
  // Relies on the enumerators being declared in order of progress: a processing instance also
  // passes a check for activated.
  if (mLifecycle >= wanted)
    return true;
  mChecks.Misbehaving(function, "called while the plug-in is %s, not %s", LifecycleName(mLifecycle),
                      LifecycleName(wanted));
  return false;
}

bool IClapPlugin::ClapInit() {
  {
    ScopedLock lock(GetMutex());
    if (mLifecycle != Lifecycle::kCreated) {
      // What the first init connected may be in use on the audio thread: keep it.
      mChecks.Misbehaving("init", "called again while the plug-in is %s; nothing redone",
                          LifecycleName(mLifecycle));
      return true;
    }
    // Comes before SetLifecycle, since leaving kCreated is what lets RequestHostCallback call the
    // host.
    mChecks.Connect();
    mRequestFlush = nullptr;
    mTailChanged = nullptr;
    if (mHost && mHost->get_extension) {
      const auto* params =
          static_cast<const clap_host_params*>(mHost->get_extension(mHost, CLAP_EXT_PARAMS));
      if (params)
        mRequestFlush = params->request_flush;
      if (const auto* tail =
              static_cast<const clap_host_tail*>(mHost->get_extension(mHost, CLAP_EXT_TAIL)))
        mTailChanged = tail->changed;
    }
    SetLifecycle(Lifecycle::kInitialised);
    mMainThreadWorkFollows = true;
    OnAllParamsChanged();
    // Has to be cleared again, or RequestHostCallback would go on dropping requests after init.
    // Those dropped meanwhile are served by the OnHostCallback below, once the lock is released.
    mMainThreadWorkFollows = false;
  }
  OnHostCallback();
  DrainDebugLog();
  return true;
}

bool IClapPlugin::ClapActivate(double sampleRate, uint32_t maxFrames) {
  ScopedLock lock(GetMutex());
  // Nothing is logged here, because the host's log is not looked up until init.
  if (mLifecycle == Lifecycle::kCreated)
    return false;
  if (mLifecycle != Lifecycle::kInitialised) {
    // Already active: the same settings are no change; others would pull the rates and buffers
    // from under the audio thread's feet.
    const bool same = sampleRate == GetSampleRate() && int(maxFrames) == GetBlockSize();
    mChecks.Misbehaving("activate", "called while the plug-in is %s; %s", LifecycleName(mLifecycle),
                        same ? "same settings, nothing changed" : "refused");
    return same;
  }
  const uint32_t flags = GetFlags();
  // Without the flag the setter runs even if the current rate happens to equal the host's, so a
  // default value is not mistaken for one already applied.
  if (!(flags & kPlugSampleRateSet) || sampleRate != GetSampleRate())
    SetSampleRate(sampleRate);
  if (!(flags & kPlugBlockSizeSet) || int(maxFrames) != GetBlockSize()) {
    // The setter's result is compared with the request to detect failure. Returning from here
    // leaves the instance initialised, short of Reset and the hand-over to the audio thread.
    if (SetBlockSize(int(maxFrames)) != int(maxFrames)) {
      // Out of memory: the scratch buffers could not be sized; the next activate tries again.
      SetFlag(kPlugBlockSizeSet, false);
      return false;
    }
  }
  SetFlag(kPlugSampleRateSet, true);
  SetFlag(kPlugBlockSizeSet, true);
  // Also when nothing changed: a re-activated instance must start from clean histories.
  Reset();
  // From here on the DSP state is the audio thread's.
  SetDspOnAudioThread(true);
  SetLifecycle(Lifecycle::kActivated);
  return true;
}

void IClapPlugin::ClapDeactivate() {
  ScopedLock lock(GetMutex());
  if (!CheckLifecycle("deactivate", Lifecycle::kActivated))
    return;
  if (mLifecycle == Lifecycle::kProcessing) {
    mChecks.Misbehaving("deactivate", "called while processing; processing stopped first");
    // Goes through the full stop, as jumping straight to initialised would leave kPlugProcessing
    // set and skip OnProcessingChanged.
    ClapStopProcessing();
  }
  // Rate, block size and their flags stay as the last activate left them.
  SetLifecycle(Lifecycle::kInitialised);
  // Reverses the order of ClapActivate: as long as the lifecycle reads activated, the DSP state is
  // marked as the audio thread's.
  SetDspOnAudioThread(false);
}

// Runs while the object is still whole, so OnProcessingChanged reaches a derived class's override;
// called from this class's destructor it would not. An instance that is not active passes without
// a message.
void IClapPlugin::ClapPrepareDestroy() {
  ScopedLock lock(GetMutex());
  if (mLifecycle < Lifecycle::kActivated)
    return;
  mChecks.Misbehaving("destroy", "called while the plug-in is %s; deactivated first",
                      LifecycleName(mLifecycle));
  if (mLifecycle == Lifecycle::kProcessing)
    ClapStopProcessing();
  SetLifecycle(Lifecycle::kInitialised);
  SetDspOnAudioThread(false);
}

bool IClapPlugin::ClapStartProcessing() {
  if (!CheckLifecycle("start_processing", Lifecycle::kActivated))
    return false;
  if (mLifecycle == Lifecycle::kProcessing) {
    mChecks.Misbehaving("start_processing", "called while already processing");
    // A repeated start counts as success, but OnProcessingChanged is not called a second time.
    return true;
  }
  SetLifecycle(Lifecycle::kProcessing);
  SetFlag(kPlugProcessing, true);
  OnProcessingChanged(true);
  return true;
}

void IClapPlugin::ClapStopProcessing() {
  if (mLifecycle != Lifecycle::kProcessing) {
    mChecks.Misbehaving("stop_processing", "called while the plug-in is %s, not processing",
                        LifecycleName(mLifecycle));
    // Going on would lift an instance that was never activated to kActivated.
    return;
  }
  SetLifecycle(Lifecycle::kActivated);
  SetFlag(kPlugProcessing, false);
  OnProcessingChanged(false);
}

void IClapPlugin::ClapReset() {
  // Clearing the histories is harmless in any state; the host only hears that it was early.
  CheckLifecycle("reset", Lifecycle::kActivated);
  Reset();
}

void IClapPlugin::ClapOnMainThread() {
  RunMainThreadWork();
}

void IClapPlugin::OnEditorTick() {
  RunMainThreadWork();
}

void IClapPlugin::RunMainThreadWork() {
  RetryParamChanges();
  OnHostCallback();
  RefreshEditor();
  // Comes last, so that lines the steps above may add go out in this pass.
  DrainDebugLog();
}

void IClapPlugin::OnProcessingChanged(bool active) {
  if (!active)
    Reset();
}

// ---- State buffers ----

bool IClapPlugin::AllocStateBuffer(int size) {
  // StateSave and StateLoad pass -1 to get the size computed over all parameters. The resulting
  // size is also the longest state StateLoad accepts.
  if (size < 0)
    size = ParamsSerializedSize(0, NParams());
  mState.Resize(size);
  mState.SetCursor(0);
  return mState.Size() == size;
}

// ---- Outgoing parameter events ----

void IClapPlugin::QueueParamEvent(int paramIdx, uint32_t kind, bool lock) {
  std::unique_lock<std::recursive_mutex> guard(GetMutex(), std::defer_lock);
  if (lock)
    guard.lock();
  // Comes before the push, so that anything it queues precedes this begin.
  if (kind == kGestureBeginEntry)
    FlushTimedGesture(false);
  // Parameter 5 with a gesture begin gives 5 * 4 + 1 = 21; WriteQueuedEvents gets back 21 / 4 = 5
  // and 21 % 4 = 1.
  const uint32_t entry = uint32_t(paramIdx) * 4 + kind;
  // Full only when the host has not flushed for thousands of edits; it hears of the rest.
  if (!mParamEventQueue.Push(&entry, 1))
    mChecks.Tell(CLAP_LOG_WARNING, "params: the host takes no parameter events; one dropped");
  // Stored after the push with release order, so a thread that sees it through an acquire load
  // also finds the entry. It is set after a dropped entry too, as the full queue still needs
  // emptying.
  mOutputPending.store(true, std::memory_order_release);
  if (mRequestFlush)
    mRequestFlush(mHost);
}

void IClapPlugin::BeginParamGesture(int paramIdx, bool lock) {
  QueueParamEvent(paramIdx, kGestureBeginEntry, lock);
}

// The value passed in is ignored, because WriteQueuedEvents reads the parameter when it drains.
// Moves to 0.2, 0.5 and 0.7 before one drain therefore give three events that all carry 0.7.
void IClapPlugin::NotifyParamValue(int paramIdx, double, bool lock) {
  QueueParamEvent(paramIdx, kParamValueEntry, lock);
}

void IClapPlugin::EndParamGesture(int paramIdx, bool lock) {
  QueueParamEvent(paramIdx, kGestureEndEntry, lock);
}

double IClapPlugin::HostValue(int paramIdx) {
  IParam* param = GetParam(paramIdx);
  return param ? param->GetNormalized() : 0.0;
}

void IClapPlugin::WriteQueuedEvents(const char* function, const clap_output_events* out) {
  // Without a list the events are lost, as refused pushes are.
  const bool canPush = mChecks.NotNull(function, out, "out_events") &&
                       mChecks.NotNull(function, out->try_push, "out_events.try_push");
  mParamEventQueue.Drain([&](uint32_t entry) {
    // The entry is consumed all the same, so a missing list cannot leave the queue full.
    if (!canPush)
      return;
    const int paramIdx = int(entry / 4);
    const uint32_t kind = entry % 4;
    if (kind == kParamValueEntry) {
      clap_event_param_value event = {};
      // Each event gets time 0, the start of the block, so only their order in the list tells the
      // host what came first.
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
      event.param_id = clap_id(paramIdx);
      event.cookie = nullptr;
      // In CLAP, -1 in these four fields is a wildcard: the value is for the parameter as a whole,
      // not for one note or channel.
      event.note_id = -1;
      event.port_index = -1;
      event.channel = -1;
      event.key = -1;
      event.value = HostValue(paramIdx);
      // CLAP's try_push copies the event, so a local variable may be handed over.
      out->try_push(out, &event.header);
    } else {
      clap_event_param_gesture event = {};
      const uint16_t type = kind == kGestureBeginEntry ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                       : CLAP_EVENT_PARAM_GESTURE_END;
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
      event.param_id = clap_id(paramIdx);
      out->try_push(out, &event.header);
    }
  });
}

bool IClapPlugin::IsRenderingOffline() {
  // RenderSet keeps this flag in step with the host's render mode.
  return (GetFlags() & kPlugRenderingOffline) != 0;
}

bool IClapPlugin::RequestEditorResize(int width, int height) {
  // The sign is tested before the casts, as -1 would turn into 4294967295. The stored size changes
  // only after the host grants the request.
  if (!mRequestResize || width <= 0 || height <= 0 ||
      !mRequestResize(mHost, uint32_t(width), uint32_t(height)))
    return false;
  mEditorWidth = uint32_t(width);
  mEditorHeight = uint32_t(height);
  return true;
}
