#include "framework/IAudioPlugin.h"

#include "framework/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IAudioPlugin::IAudioPlugin(const IPluginDescriptor& descriptor)
    : mFlags(0), mLatency(descriptor.latency) {
  for (int i = 0; i < descriptor.nPresets; ++i) {
    IPreset* preset = new IPreset;
    char name[32];
    std::snprintf(name, sizeof name, "- %d -", i + 1);
    preset->mName.Set(name);
    mPresets.Add(preset);
  }

  int maxIn = 0, maxOut = 0;
  ParseChannelIO(descriptor.channelIO, &maxIn, &maxOut);
  // The channel records keep pointers into these arrays, which therefore never resize again.
  if (mInPtrs.Resize(maxIn) && mInPtrs32.Resize(maxIn)) {
    for (int i = 0; i < maxIn; ++i) {
      mInPtrs[i] = nullptr;
      mInPtrs32[i] = nullptr;
      InChannel* channel = new InChannel;
      channel->mSlot = &mInPtrs[i];
      channel->mSlot32 = &mInPtrs32[i];
      mInChannels.Add(channel);
    }
  }
  if (mOutPtrs.Resize(maxOut) && mOutPtrs32.Resize(maxOut)) {
    for (int i = 0; i < maxOut; ++i) {
      mOutPtrs[i] = nullptr;
      mOutPtrs32[i] = nullptr;
      OutChannel* channel = new OutChannel;
      channel->mSlot = &mOutPtrs[i];
      channel->mSlot32 = &mOutPtrs32[i];
      mOutChannels.Add(channel);
    }
  }
}

IAudioPlugin::~IAudioPlugin() {
  // The core may call back while its controls go (a closing view flushes its gesture); by then
  // there is neither an editor nor a gesture to end.
  IEditor* graphics = mGraphics;
  // A flush arriving during the delete now finds nothing to end; otherwise it would call
  // EndParamGesture, which is pure virtual once the derived part is destroyed.
  mGraphics = nullptr;
  mTimedGestureParam = -1;
  delete graphics;
}

void IAudioPlugin::ParseChannelIO(const char* channelIOStr, int* maxIn, int* maxOut) {
  // A null string skips the loop and leaves both maxima at 0.
  for (const char* p = channelIOStr; p;) {
    ChannelIOPair pair;
    QM_ASSERT(std::sscanf(p, "%d-%d", &pair.mIn, &pair.mOut) == 2, "channelIOStrInvalid");
    mChannelIO.Add(pair);
    *maxIn = std::max(*maxIn, int(pair.mIn));
    *maxOut = std::max(*maxOut, int(pair.mOut));
    p = std::strchr(p, ' ');
    if (p)
      ++p;
  }
}

// Parameter registry

void IAudioPlugin::AddParam(int idx, IParam* param) {
  QM_ASSERT(idx >= NParams(), "duplicateParam");
  QM_ASSERT(idx <= NParams(), "missingParam");
  QM_ASSERT(idx < ParamFlags::kMaxParams, "idx < ParamFlags::kMaxParams");
  mParams.Add(param);
  mDspValues[idx] = param->GetPlain();
}

void IAudioPlugin::OnAllParamsChanged() {
  for (int i = 0; i < NParams(); ++i) {
    // A value a load has just staged stays as it was read.
    if (!mDspQueue.IsStaged(i))
      QueueParamForDsp(i);
    NoteMainThreadWork(i);
  }
  PublishParamChanges();
  MarkAllParamsChanged();
}

void IAudioPlugin::MarkAllParamsChanged() {
  for (int i = 0; i < NParams(); ++i)
    mChangedParams.Raise(i);
}

// The way of parameter values

void IAudioPlugin::QueueParamForDsp(int paramIdx) {
  if (IParam* param = GetParam(paramIdx))
    mDspQueue.Stage(paramIdx, param->GetPlain());
}

void IAudioPlugin::PublishParamChanges() {
  if (mBatchDepth > 0)
    return;
  if (!mDspQueue.Publish()) {
    // The audio thread has not taken what came before: the batch waits, merged with later ones.
    if (!mPublishWaiting)
      OnParamChangesWaiting();
    mPublishWaiting = true;
    return;
  }
  mPublishWaiting = false;
  if (!mDspOnAudioThread)
    ApplyQueuedParamChanges();
}

void IAudioPlugin::RetryParamChanges() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (mPublishWaiting)
    PublishParamChanges();
}

void IAudioPlugin::EndParamBatch() {
  if (--mBatchDepth == 0)
    PublishParamChanges();
}

void IAudioPlugin::ApplyQueuedParamChanges() {
  mDspQueue.Drain([this](const ParamChangeQueue::Change& change) {
    // Set again: a host event may have changed the value since, and the last one applied holds.
    // The controls are not told: the value is the editor's own, or the host event that came
    // between has told them to show the parameter's value when the editor next looks.
    mParams.Get(change.paramIdx)->SetPlain(change.plain);
    ApplyToDsp(change.paramIdx, change.plain);
    mChangedParams.Raise(change.paramIdx);
  });
}

void IAudioPlugin::ApplyToDsp(int paramIdx, double plain) {
  mDspValues[paramIdx] = plain;
  OnParamChange(paramIdx);
}

void IAudioPlugin::PublishHostChanges() {
  mChangedParams.Raise(mHostChanges);
  mStaleControls.Raise(mHostChanges);
  mHostChanges.Clear();
}

void IAudioPlugin::SetDspOnAudioThread(bool onAudioThread) {
  mDspOnAudioThread = onAudioThread;
  // Back with the main thread: what the audio thread never took is applied now, and then what
  // waited for room.
  if (!onAudioThread) {
    ApplyQueuedParamChanges();
    PublishParamChanges();
  }
}

// The editor

bool IAudioPlugin::OnEditorRescale(int scale) {
  (void)scale;
  // The requested scale is ignored.
  if (mGraphics)
    mGraphics->Rescale(kScaleFull);
  return true;
}

void IAudioPlugin::PushParamsToEditor(IEditor* graphics) {
  for (int i = 0; i < NParams(); ++i)
    graphics->SetParameterFromPlug(i, mParams.Get(i)->GetNormalized(), true);
}

void IAudioPlugin::AttachGraphics(IEditor* graphics) {
  if (!graphics)
    return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  PushParamsToEditor(graphics);
  mGraphics = graphics;
  // Everything the editor shows beyond the controls' values is brought up to date on its tick.
  MarkAllParamsChanged();
}

void IAudioPlugin::ShowChangedParams() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (!mGraphics)
    return;
  for (int i = 0; i < NParams(); ++i) {
    // A control the user moves keeps its own value: only another's change is pushed to it.
    if (mStaleControls.Take(i))
      mGraphics->SetParameterFromPlug(i, mParams.Get(i)->GetNormalized(), true);
    if (mChangedParams.Take(i))
      OnParamShown(i);
  }
}

void IAudioPlugin::DestroyEditor() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (!mGraphics)
    return;
  // A wheel gesture still open ends now, while the editor that timed it is still there.
  FlushTimedGesture(false);
  IEditor* graphics = mGraphics;
  mGraphics = nullptr;
  delete graphics;
}

void IAudioPlugin::RefreshEditorParams() {
  if (mGraphics)
    PushParamsToEditor(mGraphics);
}

void IAudioPlugin::SetParamFromEditor(int paramIdx, double normalizedValue) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // The value set, not one the audio thread may have set since, goes to the DSP state.
  const double plain = param->FromNormalized(normalizedValue);
  param->SetPlain(plain);
  NotifyParamValue(paramIdx, normalizedValue, false);
  mDspQueue.Stage(paramIdx, plain);
  PublishParamChanges();
  NoteMainThreadWork(paramIdx);
  MarkParamChanged(paramIdx);
}

void IAudioPlugin::BeginTimedGesture(int paramIdx) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The earlier gesture on this parameter is still open, so the host gets no second begin.
  if (paramIdx == mTimedGestureParam)
    return;
  // Another parameter's pending end must reach the host before this begin.
  FlushTimedGesture(false);
  BeginParamGesture(paramIdx, false);
}

void IAudioPlugin::EndTimedGesture(int paramIdx) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // Without an editor no timer could ever deliver the end, so it goes out at once.
  if (!mGraphics) {
    EndParamGesture(paramIdx, false);
    return;
  }
  mTimedGestureParam = paramIdx;
  // Half the frame rate: 60 gives 30, while 1 would give 0 and is raised to 1.
  mGraphics->SetParamChangeTimer(std::max(1, mGraphics->GetFPS() / 2));
}

void IAudioPlugin::FlushTimedGesture(bool lock) {
  std::unique_lock<std::recursive_mutex> guard(mMutex, std::defer_lock);
  if (lock)
    guard.lock();
  if (mGraphics)
    mGraphics->CancelParamChangeTimer();
  if (mTimedGestureParam >= 0) {
    const int pending = mTimedGestureParam;
    // Cleared before the call, so a flush made from within EndParamGesture cannot end the gesture
    // twice.
    mTimedGestureParam = -1;
    EndParamGesture(pending, false);
  }
}
