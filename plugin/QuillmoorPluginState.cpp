// Presets and the state carry the response-file path after the parameter values: a 32-bit
// little-endian length L, then L bytes without terminator. There is no header or version, so the
// layout must stay exactly this for saved projects to load.
#include "plugin/QuillmoorPlugin.h"

#include "framework/DebugLog.h"
#include "plugin/editor/ResponsePath.h"

#include <cstdint>
#include <cstring>

bool QuillmoorPlugin::SerializePreset(StateChunk* chunk) {
  return IClapPlugin::SerializePreset(chunk) && SerializeCustomPresetData(chunk);
}

int QuillmoorPlugin::UnserializePreset(const StateChunk* chunk, int startPos) {
  const int pos = IClapPlugin::UnserializePreset(chunk, startPos);
  return pos < 0 ? pos : UnserializeCustomPresetData(chunk, pos);
}

bool QuillmoorPlugin::SerializeState(StateChunk* chunk) {
  return IClapPlugin::SerializeState(chunk) && SerializeCustomPresetData(chunk);
}

int QuillmoorPlugin::UnserializeState(const StateChunk* chunk, int startPos) {
  const int pos = IClapPlugin::UnserializeState(chunk, startPos);
  return pos < 0 ? pos : UnserializeCustomPresetData(chunk, pos);
}

bool QuillmoorPlugin::SerializeCustomPresetData(StateChunk* chunk) {
  const char* path = mModel.responsePath.Get();
  DebugLog("state saves the response path [%s]", path);
  const int32_t length = int32_t(std::strlen(path));
  chunk->Put(&length);
  chunk->PutBytes(path, length);
  return true;
}

int QuillmoorPlugin::UnserializeCustomPresetData(const StateChunk* chunk, int pos) {
  int32_t length = 0;
  char path[kMaxResponsePathBytes + 1];
  int end = pos < 0 ? -1 : chunk->Get(&length, pos);
  if (end >= 0 && (length < 0 || length > kMaxResponsePathBytes))
    end = -1;
  if (end >= 0)
    end = chunk->GetBytes(path, length, end);
  if (end >= 0) {
    path[length] = '\0';
    // The string stops at an embedded zero byte, as a path cannot hold one.
    mModel.responsePath.Set(path);
    DebugLog("state loads the response path [%s]", path);
  }
  return end;
}
