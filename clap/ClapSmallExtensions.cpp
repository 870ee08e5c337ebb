// "clap.latency", "clap.tail", "clap.render", "clap.note-ports" and "clap.note-name".
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

#include <cstring>

uint32_t IClapPlugin::LatencyGet() {
  ScopedLock lock(GetMutex());
  return GetLatency() > 0 ? uint32_t(GetLatency()) : 0;
}

void IClapPlugin::SetTailFrames(uint32_t frames, bool tellHost) {
  // The host's pointer is taken in init: before it, the host may not be called.
  if (mTailFrames.exchange(frames, std::memory_order_relaxed) != frames && tellHost && mTailChanged)
    mTailChanged(mHost);
}

bool IClapPlugin::RenderSet(clap_plugin_render_mode mode) {
  if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) {
    mChecks.Misbehaving("render.set", "unknown render mode %d", mode);
    return false;
  }
  ScopedLock lock(GetMutex());
  SetFlag(kPlugRenderingOffline, mode == CLAP_RENDER_OFFLINE);
  return true;
}

uint32_t IClapPlugin::NotePortsCount(bool isInput) {
  return (GetFlags() & (isInput ? kPlugDoesMidiIn : kPlugDoesMidiOut)) ? 1 : 0;
}

bool IClapPlugin::NotePortsGet(uint32_t index, bool isInput, clap_note_port_info* info) {
  if (index != 0 || NotePortsCount(isInput) != 1)
    return false;
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  std::strncpy(info->name, isInput ? "Input" : "Output", sizeof info->name - 1);
  return true;
}

uint32_t IClapPlugin::NoteNameCount() {
  ScopedLock lock(GetMutex());
  mNoteNameCount = 0;
  for (int note = 0; note < 128; ++note) {
    char probe[1];
    if (MidiNoteName(note, probe, sizeof probe))
      mNoteNameKeys[mNoteNameCount++] = uint8_t(note);
  }
  return uint32_t(mNoteNameCount);
}

bool IClapPlugin::NoteNameGet(uint32_t index, clap_note_name* noteName) {
  ScopedLock lock(GetMutex());
  if (index >= uint32_t(mNoteNameCount))
    return false;
  const int key = mNoteNameKeys[index];
  if (!MidiNoteName(key, noteName->name, sizeof noteName->name))
    return false;
  noteName->port = -1;
  noteName->key = int16_t(key);
  noteName->channel = -1;
  return true;
}

// ---- clap_plugin_latency ----

namespace {

// Main thread, while activated or activating.
uint32_t LatencyGet(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->LatencyGet() : 0;
}

} // namespace

const clap_plugin_latency kClapLatency = {LatencyGet};

// ---- clap_plugin_tail ----

namespace {

// Main or audio thread.
uint32_t TailGet(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->TailGet() : 0;
}

} // namespace

const clap_plugin_tail kClapTail = {TailGet};

// ---- clap_plugin_render ----

namespace {

// Main thread, no lock.
bool RenderHasHardRealtimeRequirement(const clap_plugin*) noexcept {
  return false;
}

// Main thread.
bool RenderSet(const clap_plugin* plugin, clap_plugin_render_mode mode) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->RenderSet(mode);
}

} // namespace

const clap_plugin_render kClapRender = {RenderHasHardRealtimeRequirement, RenderSet};

// ---- clap_plugin_note_ports ----

namespace {

// Main thread, no lock.
uint32_t NotePortsCount(const clap_plugin* plugin, bool isInput) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->NotePortsCount(isInput) : 0;
}

// Main thread, no lock.
bool NotePortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                  clap_note_port_info* info) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("note_ports.get", info, "info") &&
         self->NotePortsGet(index, isInput, info);
}

} // namespace

const clap_plugin_note_ports kClapNotePorts = {NotePortsCount, NotePortsGet};

// ---- clap_plugin_note_name ----

namespace {

// Main thread.
uint32_t NoteNameCount(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->NoteNameCount() : 0;
}

// Main thread.
bool NoteNameGet(const clap_plugin* plugin, uint32_t index, clap_note_name* noteName) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("note_name.get", noteName, "note_name") &&
         self->NoteNameGet(index, noteName);
}

} // namespace

const clap_plugin_note_name kClapNoteName = {NoteNameCount, NoteNameGet};
