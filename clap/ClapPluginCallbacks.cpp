// clap_plugin: the lifecycle callbacks and get_extension. Each finds its instance, checks what the
// host handed over, and forwards to IClapPlugin. Main-thread callbacks that make diagnostics
// write them out (DrainDebugLog) once the instance's lock is released.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"
#include "framework/DebugLog.h"

#include <cstring>

namespace {

// Main thread.
bool PluginInit(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->ClapInit();
}

// Main thread. The host must not use the plug-in afterwards.
void PluginDestroy(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self)
    return;
  self->ClapPrepareDestroy();
  delete self;
  DrainDebugLog();
}

// Main thread, while deactivated.
bool PluginActivate(const clap_plugin* plugin, double sampleRate, uint32_t,
                    uint32_t maxFrames) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self || !self->Checks().SampleRate("activate", sampleRate) ||
      !self->Checks().MaxFrames("activate", maxFrames, IClapPlugin::kMaxBlockSize))
    return false;
  const bool activated = self->ClapActivate(sampleRate, maxFrames);
  DrainDebugLog();
  return activated;
}

// Main thread. Rate and block size stay as the last activate left them.
void PluginDeactivate(const clap_plugin* plugin) noexcept {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->ClapDeactivate();
}

// Audio thread.
bool PluginStartProcessing(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->ClapStartProcessing();
}

// Audio thread.
void PluginStopProcessing(const clap_plugin* plugin) noexcept {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->ClapStopProcessing();
}

// Audio thread.
void PluginReset(const clap_plugin* plugin) noexcept {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->ClapReset();
}

// Audio thread.
clap_process_status PluginProcess(const clap_plugin* plugin, const clap_process* process) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self || !self->Checks().NotNull("process", process, "the process structure"))
    return CLAP_PROCESS_ERROR;
  return self->ClapProcess(process);
}

// Any thread, no lock.
const void* PluginGetExtension(const clap_plugin* plugin, const char* id) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self || !id)
    return nullptr;
  if (!std::strcmp(id, CLAP_EXT_PARAMS))
    return &kClapParams;
  if (!std::strcmp(id, CLAP_EXT_STATE))
    return &kClapState;
  if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS))
    return &kClapAudioPorts;
  if (!std::strcmp(id, CLAP_EXT_LATENCY))
    return &kClapLatency;
  if (!std::strcmp(id, CLAP_EXT_TAIL))
    return &kClapTail;
  if (!std::strcmp(id, CLAP_EXT_RENDER))
    return &kClapRender;
  // The editor's extensions, only while there is an editor to show.
  if (!std::strcmp(id, CLAP_EXT_GUI))
    return self->HasEditor() ? &kClapGui : nullptr;
  if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return self->HasEditor() ? &kClapTimerSupport : nullptr;
  if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
    return self->HasEditor() ? &kClapPosixFdSupport : nullptr;
  return nullptr;
}

// Main thread, no lock: the host's answer to RequestHostCallback.
void PluginOnMainThread(const clap_plugin* plugin) noexcept {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->ClapOnMainThread();
}

} // namespace

const clap_plugin kClapPluginCallbacks = {
    &kClapDescriptor,
    nullptr,
    PluginInit,
    PluginDestroy,
    PluginActivate,
    PluginDeactivate,
    PluginStartProcessing,
    PluginStopProcessing,
    PluginReset,
    PluginProcess,
    PluginGetExtension,
    PluginOnMainThread,
};
