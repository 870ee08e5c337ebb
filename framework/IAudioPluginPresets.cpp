// Presets and the state chunks. Main thread with the lock held, or construction.

#include "framework/IAudioPlugin.h"

#include <algorithm>
#include <cstring>

bool IAudioPlugin::SerializeParams(StateChunk* chunk, bool nonGlobal, bool global) {
  for (int i = 0; i < NParams(); ++i) {
    IParam* param = mParams.Get(i);
    if ((param->IsGlobal() ? global : nonGlobal) && !param->Serialize(chunk))
      return false;
  }
  return true;
}

// Returns the position after the last value read, or a negative one on failure. Each read starts
// where the one before ended, so parameters must be walked in the same order and with the same
// flags as in SerializeParams.
int IAudioPlugin::UnserializeParams(const StateChunk* chunk, int startPos, bool nonGlobal,
                                    bool global) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    IParam* param = mParams.Get(i);
    if (!(param->IsGlobal() ? global : nonGlobal))
      continue;
    double plain = 0.0;
    pos = param->ReadPlain(chunk, pos, &plain);
    // Parameters read before the failure keep their new values; this one and the later ones keep
    // their old ones.
    if (pos < 0)
      break;
    // The value read goes to the DSP state, not one the audio thread may have set since.
    param->SetPlain(plain);
    mDspQueue.Stage(i, plain);
  }
  return pos;
}

bool IAudioPlugin::SerializePreset(StateChunk* chunk) {
  return SerializeParams(chunk, true, false);
}

int IAudioPlugin::UnserializePreset(const StateChunk* chunk, int startPos) {
  return UnserializeParams(chunk, startPos, true, false);
}

bool IAudioPlugin::SerializeState(StateChunk* chunk) {
  return SerializeParams(chunk, true, true);
}

int IAudioPlugin::UnserializeState(const StateChunk* chunk, int startPos) {
  return UnserializeParams(chunk, startPos, true, true);
}

bool IAudioPlugin::SetPresetSize(int size) {
  // A negative size asks for the size to be worked out from the non-global parameters, the same
  // set that SerializePreset writes.
  if (size < 0)
    size = SelectedParamsSerializedSize(true, false);
  mPresetSize = size;
  return true;
}

bool IAudioPlugin::CapturePreset(IPreset* preset) {
  if (mPresetSize < 0)
    SetPresetSize(-1);
  StateChunk* chunk = &preset->mChunk;
  if (!chunk->Resize(mPresetSize))
    return false;
  // Bytes past what the preset writes read as zeros, never as stale memory.
  if (mPresetSize > 0)
    std::memset(chunk->GetData(), 0, size_t(mPresetSize));
  chunk->SetCursor(0);
  return SerializePreset(chunk);
}

// Fills uninitialised slots in list order and leaves initialised ones alone. With count 3 and two
// free slots, both are filled and the result is false. A null name keeps the names the slots have.
bool IAudioPlugin::CapturePresets(const char* name, int count) {
  int from = 0;
  for (int captured = 0; count < 0 || captured < count; ++captured) {
    while (from < NPresets() && mPresets.Get(from)->mInitialized)
      ++from;
    if (from == NPresets())
      return false;
    IPreset* preset = mPresets.Get(from++);
    preset->mInitialized = true;
    if (name)
      preset->mName.Set(name, kMaxPresetName);
    CapturePreset(preset);
  }
  return true;
}

void IAudioPlugin::EnsureDefaultPreset() {
  if (NPresets() > 0)
    return;
  IPreset* preset = new IPreset;
  if (!mPresets.Add(preset))
    return;
  preset->mInitialized = true;
  CapturePreset(preset);
}

bool IAudioPlugin::LoadPreset(int idx) {
  if (idx < 0)
    idx = mCurrentPresetIdx;
  IPreset* preset = GetPreset(idx);
  if (!preset)
    return false;
  if (preset->mInitialized) {
    const int pos = UnserializePreset(&preset->mChunk, 0);
    // Called before the result is checked, because a read that failed part way has already changed
    // some parameters.
    OnAllParamsChanged();
    if (pos < 0)
      return false;
  } else {
    // An empty slot has nothing to load, so it takes on the current parameter values and the sound
    // stays as it is.
    preset->mInitialized = true;
    if (!CapturePreset(preset))
      return false;
  }
  // During this call mCurrentPresetIdx still holds the previous index.
  OnPresetRestored(idx);
  mCurrentPresetIdx = idx;
  RefreshEditorParams();
  return true;
}

// Counts from first up to but not including end, clamped to the parameters there are; an empty or
// reversed range gives 0.
int IAudioPlugin::ParamsSerializedSize(int first, int end) {
  int size = 0;
  end = std::min(end, NParams());
  for (int i = std::max(first, 0); i < end; ++i)
    size += mParams.Get(i)->SerializedSize();
  return size;
}

// The choice by flags must match SerializeParams, or a preset chunk sized from this would not fit
// what is written.
int IAudioPlugin::SelectedParamsSerializedSize(bool nonGlobal, bool global) {
  int size = 0;
  for (int i = 0; i < NParams(); ++i) {
    IParam* param = mParams.Get(i);
    if (param->IsGlobal() ? global : nonGlobal)
      size += param->SerializedSize();
  }
  return size;
}
