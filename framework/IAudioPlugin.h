#pragma once
// The plug-in base: parameter registry, presets, channel configuration and routing,
// processing context, the link to the editor (IEditor) and the instance's one lock.
// Host bindings derive from it and fill in the operations that talk to a host.
//
// Threads: the DSP state (what the audio loop reads and its reactions write) belongs to one owner
// at a time: the audio thread while the instance is active, the main thread otherwise. Parameter
// values are atomics that either thread sets; what the main thread sets reaches the owner through
// a queue of its own (ParamChangeQueue), applied at a block's start, and what the host automates
// reaches the main thread through per-parameter flags (MarkParamChanged, or NoteHostChange and
// PublishHostChanges once per call, which ShowChangedParams takes). The instance mutex is recursive
// and guards the main thread's state only: no audio-thread path takes it. Operations with a lock
// argument of false rely on the caller holding it (or on running where no other thread can reach
// the instance, as in construction). The editor thread is the host's main thread: the editor is
// built, drawn and destroyed there.

#include "framework/Containers.h"
#include "framework/IEditor.h"
#include "framework/IParam.h"
#include "framework/IStructs.h"
#include "framework/ParamChangeQueue.h"
#include "framework/ParamFlags.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class IEditorHost;

// Bits of the flags word: state kept by the host binding.
enum : uint32_t {
  kPlugSampleRateSet = 1u << 3,
  kPlugBlockSizeSet = 1u << 4,
  kPlugProcessing = 1u << 5,
  kPlugRenderingOffline = 1u << 7,
};

// What a plug-in class tells the base about itself.
struct IPluginDescriptor {
  // Blank-separated configurations of inputs-outputs, such as "1-1 2-2"; null for none.
  const char* channelIO = nullptr;
  int nPresets = 0;
  int latency = 0; // frames
};

struct ChannelIOPair {
  int32_t mIn;
  int32_t mOut;
};

struct InChannel {
  bool mConnected = false;
  double** mSlot = nullptr;  // this channel's entry in the input-pointer array
  float** mSlot32 = nullptr; // and in the 32-bit one
  GrowArray<double> mScratch;
  GrowArray<float> mScratch32; // silence for a host that gives no 32-bit buffer
};

struct OutChannel {
  bool mConnected = false;
  double** mSlot = nullptr;  // this channel's entry in the output-pointer array
  float** mSlot32 = nullptr; // and in the 32-bit one
  GrowArray<double> mScratch;
  GrowArray<float> mScratch32; // where 32-bit output without a host buffer goes
};

// The longest preset name CapturePresets keeps, in bytes.
constexpr int kMaxPresetName = 256;

struct IPreset {
  bool mInitialized = false;
  FastString mName;
  StateChunk mChunk;
};

class IAudioPlugin {
public:
  // Main thread. Stops on a malformed channel-I/O string.
  explicit IAudioPlugin(const IPluginDescriptor& descriptor);

  // Virtual operations, in slot order.

  // Main thread: deletes the editor first, then channels, presets and parameters.
  virtual ~IAudioPlugin();
  // The DSP state's owner: clears the processing state.
  virtual void Reset() {}
  // The DSP state's owner (the audio thread while active, for the host's events and, at a block's
  // start, the main thread's changes; the main thread while inactive): the change's consequences
  // for the DSP state, and nothing else.
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }
  // Any thread that sets a parameter (the audio thread for the host's events), no lock: notes,
  // without allocating or waiting, what the change asks of the main thread; the main thread does
  // it later (OnHostCallback, the editor's tick).
  virtual void NoteMainThreadWork(int paramIdx) { (void)paramIdx; }
  // Main thread, lock held: after LoadPreset.
  virtual void OnPresetRestored(int presetIdx) { (void)presetIdx; }
  // Audio thread. The base passes input i to output i and zeroes further outputs.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  // Audio thread, no lock: the same over the host's 32-bit buffers. The base converts the
  // inputs into the channels' scratch, runs ProcessDoubleReplacing there and converts the
  // outputs back, subnormals flushed.
  virtual void ProcessFloatReplacing(float** inputs, float** outputs, int nFrames);
  // Audio thread, before a stretch of silent input: true when silence in gives silence out
  // for as long as it lasts (nothing is left of the tail), so the stretch need not run. The
  // base never says so.
  virtual bool IsTailSilent() { return false; }
  // Audio thread, after every block: the place for work once per block. True when the input
  // was silent and the output stays silent until the input is not (the host may stop calling
  // process until then). The base never sleeps.
  virtual bool OnBlockEnd(bool silentInput) {
    (void)silentInput;
    return false;
  }
  // Editor thread: the base always asks for full scale.
  virtual bool OnEditorRescale(int scale);
  // Editor thread, on every timer tick.
  virtual void OnEditorTick() {}
  // Audio thread, no lock: processing starts or stops.
  virtual void OnProcessingChanged(bool active) { (void)active; }
  // Main thread, construction: sizes the host-state chunk.
  virtual bool AllocStateBuffer(int size) = 0;
  // Main thread, lock held (all four): the non-global parameters, or all parameters.
  virtual bool SerializePreset(StateChunk* chunk);
  virtual int UnserializePreset(const StateChunk* chunk, int startPos);
  virtual bool SerializeState(StateChunk* chunk);
  virtual int UnserializeState(const StateChunk* chunk, int startPos);
  // Main thread, lock held (init, state and preset loads): every parameter's value to the DSP
  // state as one batch, and noted as changed for the main thread.
  virtual void OnAllParamsChanged();
  // Main thread (the editor, a correction), never the audio thread: the host's events come from
  // one producer; the three take the lock when lock is true.
  virtual void BeginParamGesture(int paramIdx, bool lock) = 0;
  virtual void NotifyParamValue(int paramIdx, double normalizedValue, bool lock) = 0;
  virtual void EndParamGesture(int paramIdx, bool lock) = 0;
  // Any thread.
  virtual bool IsRenderingOffline() = 0;
  // Editor thread: asks the host for a new window size; true when granted.
  virtual bool RequestEditorResize(int width, int height) = 0;
  // Editor thread: pushes every parameter's value to the editor and keeps it.
  virtual void AttachGraphics(IEditor* graphics);
  // Main thread (the editor's tick, the main-thread callback): what the editor shows brought up
  // to date; the base shows each parameter flagged as changed (ShowChangedParams).
  virtual void RefreshEditor() { ShowChangedParams(); }
  // Main thread, lock held, editor attached: what the editor shows of a changed parameter beyond
  // the controls bound to it.
  virtual void OnParamShown(int paramIdx) { (void)paramIdx; }
  // Main thread, lock held: builds the editor and attaches it (the host opens its GUI); false when
  // the plug-in has none. The base has none.
  virtual bool CreateEditor() { return false; }
  // Main thread, lock held: a batch found the queue full and waits; the binding asks for a
  // main-thread call in which to publish it again (RetryParamChanges).
  virtual void OnParamChangesWaiting() {}
  // Any thread: whether the plug-in has an editor to show; the base, whether one is attached.
  virtual bool HasEditor() const { return mGraphics != nullptr; }
  // Main thread, lock held: the editor and its controls go (the host closed its GUI). A plug-in
  // that keeps references to controls forgets them first.
  virtual void DestroyEditor();
  // Main thread, lock held, while deactivated.
  virtual void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  // Main thread, lock held, while deactivated: sizes every channel's scratch; returns the block
  // size in force (0 when a scratch could not be sized).
  virtual int SetBlockSize(int blockSize);

  // The instance lock, for bindings and the editor.
  std::recursive_mutex& GetMutex() { return mMutex; }

  // Parameter registry; main thread while constructing. idx must be the current count.
  void AddParam(int idx, IParam* param);
  // Null when idx is outside the list.
  IParam* GetParam(int idx) const { return mParams.Get(idx); }
  int NParams() const { return mParams.GetSize(); }

  // Editor thread; take the lock themselves. The value is set at once, queued for the DSP state and
  // noted as changed.
  void SetParamFromEditor(int paramIdx, double normalizedValue);
  void BeginTimedGesture(int paramIdx);
  void EndTimedGesture(int paramIdx);
  // Editor thread (timer expiry, view close) or the binding's BeginParamGesture.
  void FlushTimedGesture(bool lock);
  int GetTimedGestureParam() const { return mTimedGestureParam; }
  IEditor* GetGraphics() const { return mGraphics; }
  // The host's main-loop services for the editor's window; null when the binding has none.
  IEditorHost* GetEditorHost() const { return mEditorHost; }

  // The way of parameter values. Main thread, lock held: the parameter's present value into the
  // batch for the DSP state, then the batch published; while the main thread owns the DSP state it
  // is applied at once.
  void QueueParamForDsp(int paramIdx);
  void PublishParamChanges();
  // Main thread: publishes a batch that found no room, once the audio thread has made some.
  void RetryParamChanges();
  // Main thread, lock held: the changes made between the two are published as one batch.
  void BeginParamBatch() { ++mBatchDepth; }
  void EndParamBatch();
  // The DSP state's owner: the published changes, each set and handed to OnParamChange.
  void ApplyQueuedParamChanges();
  // The DSP state's owner: plain becomes the parameter's value for the DSP state, then
  // OnParamChange. GetDspValue is what OnParamChange reads: the value applied last, plain, never
  // one the main thread has set but not yet handed over.
  void ApplyToDsp(int paramIdx, double plain);
  double GetDspValue(int paramIdx) const { return mDspValues[paramIdx]; }
  // Main thread, lock held, while no process call can run (activate, deactivate): who owns it.
  void SetDspOnAudioThread(bool onAudioThread);
  // Any thread: the parameter changed, for the main thread to show; the main thread takes it.
  void MarkParamChanged(int paramIdx) { mChangedParams.Raise(paramIdx); }
  // Any thread: changed by another than the editor's controls (the host, a correction), so the
  // controls bound to it are brought to its value; never for the controls' own edits, which
  // may hold a value of their own until their gesture ends.
  void MarkControlsStale(int paramIdx) { mStaleControls.Raise(paramIdx); }
  // The DSP state's owner: the host set the parameter (an event of process or flush), so it is
  // both changed and stale; gathered until PublishHostChanges raises the whole call's at once.
  void NoteHostChange(int paramIdx) { mHostChanges.Add(paramIdx); }
  void PublishHostChanges();
  void MarkAllParamsChanged();
  // Main thread: the controls of every parameter flagged as stale brought to its value, then
  // OnParamShown for every one flagged as changed; nothing (and the flags stay) while no editor
  // is attached.
  void ShowChangedParams();

  // Presets and state chunks; main thread, lock held (or construction).
  bool SetPresetSize(int size);
  int GetPresetSize() const { return mPresetSize; }
  bool CapturePresets(const char* name, int count);
  void EnsureDefaultPreset();
  bool LoadPreset(int idx);
  void RefreshEditorParams();
  int ParamsSerializedSize(int first, int end);
  // Size of what SerializeParams writes with the same selection.
  int SelectedParamsSerializedSize(bool nonGlobal, bool global);
  int NPresets() const { return mPresets.GetSize(); }
  // Null when idx is outside the list.
  IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }

  // Audio buffer routing. The channel counts are fixed at construction.
  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  int NChannelIO() const { return mChannelIO.GetSize(); }
  const ChannelIOPair& GetChannelIO(int i) const { return mChannelIO[i]; }
  bool IsInChannelConnected(int i) const {
    return mInChannels.Get(i) && mInChannels.Get(i)->mConnected;
  }
  bool IsOutChannelConnected(int i) const {
    return mOutChannels.Get(i) && mOutChannels.Get(i)->mConnected;
  }
  // Main thread, lock held.
  void SetInputConnections(int first, int n, bool connected);
  void SetOutputConnections(int first, int n, bool connected);
  // Audio thread, no lock, nFrames <= block size. Connected channels from first up to first + n
  // take the host buffers in order; a host pointer that is null or past nHostBuffers makes the
  // input read silence and the output write into its scratch (discarded). Nothing allocates.
  void AttachInputBuffers(int first, int n, double* const* hostBuffers, int nHostBuffers,
                          int nFrames);
  // The 32-bit forms fill the 32-bit pointer arrays the same way.
  void AttachInputBuffers(int first, int n, float* const* hostBuffers, int nHostBuffers,
                          int nFrames);
  void AttachOutputBuffers(int first, int n, double* const* hostBuffers, int nHostBuffers);
  void AttachOutputBuffers(int first, int n, float* const* hostBuffers, int nHostBuffers);
  // Audio thread, no lock: ProcessFloatReplacing on the attached 32-bit pointers.
  void ProcessBuffersFloat(int nFrames);
  // What ProcessDoubleReplacing and ProcessFloatReplacing are handed: null when there is no
  // channel that way.
  double** GetInputPointers() { return mInPtrs.GetSize() ? mInPtrs.Get() : nullptr; }
  double** GetOutputPointers() { return mOutPtrs.GetSize() ? mOutPtrs.Get() : nullptr; }
  float** GetInputPointers32() { return mInPtrs32.GetSize() ? mInPtrs32.Get() : nullptr; }
  float** GetOutputPointers32() { return mOutPtrs32.GetSize() ? mOutPtrs32.Get() : nullptr; }

  // Processing context.
  // Any thread.
  uint32_t GetFlags() const { return mFlags.load(std::memory_order_acquire); }
  // For the binding's state bits.
  void SetFlag(uint32_t bit, bool on) {
    if (on)
      mFlags.fetch_or(bit, std::memory_order_acq_rel);
    else
      mFlags.fetch_and(~bit, std::memory_order_acq_rel);
  }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }

private:
  void ParseChannelIO(const char* channelIOStr, int* maxIn, int* maxOut);
  // Serialize or Unserialize of the parameters whose global flag is one of the wanted ones.
  bool SerializeParams(StateChunk* chunk, bool nonGlobal, bool global);
  int UnserializeParams(const StateChunk* chunk, int startPos, bool nonGlobal, bool global);
  // Sizes preset's chunk to the preset size and captures the parameters into it.
  bool CapturePreset(IPreset* preset);
  void PushParamsToEditor(IEditor* graphics);

  GrowArray<ChannelIOPair> mChannelIO;
  OwnedPtrList<IParam> mParams;
  OwnedPtrList<IPreset> mPresets;
  int32_t mCurrentPresetIdx = 0;
  int32_t mTimedGestureParam = -1;
  std::recursive_mutex mMutex;
  std::atomic<uint32_t> mFlags;
  double mSampleRate = 44100.0;
  int32_t mBlockSize = 0;
  int32_t mLatency;
  IEditor* mGraphics = nullptr;
  ParamChangeQueue mDspQueue;
  double mDspValues[ParamFlags::kMaxParams] = {};
  ParamFlags mChangedParams;
  ParamFlags mStaleControls;
  ParamFlags::Gathered mHostChanges; // the DSP state's owner's
  bool mDspOnAudioThread = false;
  int mBatchDepth = 0;
  bool mPublishWaiting = false;

protected:
  // Set by the host binding's constructor.
  IEditorHost* mEditorHost = nullptr;

private:
  GrowArray<double*> mInPtrs;
  GrowArray<double*> mOutPtrs;
  GrowArray<float*> mInPtrs32;
  GrowArray<float*> mOutPtrs32;
  OwnedPtrList<InChannel> mInChannels;
  OwnedPtrList<OutChannel> mOutChannels;
  int32_t mPresetSize = -1;
};
