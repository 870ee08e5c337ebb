// Presets and the state and bank chunks. Main thread with the lock held, or construction.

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

int IAudioPlugin::UnserializeParams(const StateChunk* chunk, int startPos, bool nonGlobal,
                                    bool global) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    IParam* param = mParams.Get(i);
    if (!(param->IsGlobal() ? global : nonGlobal))
      continue;
    double plain = 0.0;
    pos = param->ReadPlain(chunk, pos, &plain);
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

bool IAudioPlugin::SerializeBank(StateChunk* chunk) {
  return SerializeParams(chunk, false, true) && SerializePresets(0, NPresets(), chunk);
}

int IAudioPlugin::UnserializeBank(const StateChunk* chunk, int startPos) {
  const int pos = UnserializeParams(chunk, startPos, false, true);
  return pos >= 0 ? UnserializePresets(0, NPresets(), chunk, pos) : pos;
}

bool IAudioPlugin::SetPresetSize(int size) {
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
    OnAllParamsChanged();
    if (pos < 0)
      return false;
  } else {
    preset->mInitialized = true;
    if (!CapturePreset(preset))
      return false;
  }
  OnPresetRestored(idx);
  mCurrentPresetIdx = idx;
  RefreshEditorParams();
  return true;
}

bool IAudioPlugin::SerializePresets(int first, int end, StateChunk* chunk) {
  end = std::min(end, NPresets());
  for (int i = std::max(first, 0); i < end; ++i) {
    const IPreset* preset = mPresets.Get(i);
    const int32_t nameLength = preset->mName.GetLength();
    const uint8_t initialized = preset->mInitialized ? 1 : 0;
    chunk->Put(&nameLength);
    chunk->PutBytes(preset->mName.Get(), nameLength);
    chunk->Put(&initialized);
    if (!preset->mInitialized)
      continue;
    const int written = preset->mChunk.GetCursor();
    if (written <= 0)
      return false;
    chunk->PutBytes(preset->mChunk.GetData(), written);
  }
  return true;
}

int IAudioPlugin::UnserializePresets(int first, int end, const StateChunk* chunk, int pos) {
  end = std::min(end, NPresets());
  for (int i = std::max(first, 0); i < end; ++i) {
    int32_t nameLength = 0;
    uint8_t initialized = 0;
    pos = chunk->Get(&nameLength, pos);
    if (pos < 0 || nameLength < 0 || nameLength > chunk->Size() - pos)
      return -1;
    const char* name = reinterpret_cast<const char*>(chunk->GetData() + pos);
    pos = chunk->Get(&initialized, pos + nameLength);
    if (pos < 0)
      return -1;
    // A record that fails to read leaves its preset as it was.
    if (initialized) {
      pos = UnserializePreset(chunk, pos);
      OnAllParamsChanged();
      if (pos < 0)
        return -1;
    }
    IPreset* preset = mPresets.Get(i);
    preset->mName.Set(name, nameLength);
    preset->mInitialized = initialized != 0;
    if (preset->mInitialized)
      CapturePreset(preset);
  }
  return pos;
}

int IAudioPlugin::ParamsSerializedSize(int first, int end) {
  int size = 0;
  end = std::min(end, NParams());
  for (int i = std::max(first, 0); i < end; ++i)
    size += mParams.Get(i)->SerializedSize();
  return size;
}

int IAudioPlugin::SelectedParamsSerializedSize(bool nonGlobal, bool global) {
  int size = 0;
  for (int i = 0; i < NParams(); ++i) {
    IParam* param = mParams.Get(i);
    if (param->IsGlobal() ? global : nonGlobal)
      size += param->SerializedSize();
  }
  return size;
}
