// "clap.latency", "clap.tail" and "clap.render".
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

uint32_t IClapPlugin::LatencyGet() {
  ScopedLock lock(GetMutex());
  // A negative latency is reported as 0; cast directly, -1 would become 4294967295.
  return GetLatency() > 0 ? uint32_t(GetLatency()) : 0;
}

void IClapPlugin::SetTailFrames(uint32_t frames, bool tellHost) {
  // The host's pointer is taken in init: before it, the host may not be called.
  if (mTailFrames.exchange(frames, std::memory_order_relaxed) != frames && tellHost && mTailChanged)
    mTailChanged(mHost);
}

bool IClapPlugin::RenderSet(clap_plugin_render_mode mode) {
  // The mode comes from the host as a plain integer, so unknown values are refused before the lock
  // is taken or the flag touched.
  if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) {
    mChecks.Misbehaving("render.set", "unknown render mode %d", mode);
    return false;
  }
  ScopedLock lock(GetMutex());
  SetFlag(kPlugRenderingOffline, mode == CLAP_RENDER_OFFLINE);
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
  // Tells the host it may render offline, faster or slower than real time.
  return false;
}

// Main thread.
bool RenderSet(const clap_plugin* plugin, clap_plugin_render_mode mode) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->RenderSet(mode);
}

} // namespace

const clap_plugin_render kClapRender = {RenderHasHardRealtimeRequirement, RenderSet};
