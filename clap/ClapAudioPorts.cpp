// "clap.audio-ports": one main port each way that has channels; the channel counts are fixed at
// construction, so nothing here takes the lock.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

#include <cstring>

uint32_t IClapPlugin::AudioPortsCount(bool isInput) {
  return (isInput ? NInChannels() : NOutChannels()) > 0 ? 1 : 0;
}

bool IClapPlugin::AudioPortsGet(uint32_t index, bool isInput, clap_audio_port_info* info) {
  if (index != 0 || AudioPortsCount(isInput) == 0)
    return false;
  const int channels = isInput ? NInChannels() : NOutChannels();
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  std::strncpy(info->name, isInput ? "Input" : "Output", sizeof info->name - 1);
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS |
                CLAP_AUDIO_PORT_PREFERS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
  info->channel_count = uint32_t(channels);
  info->port_type = channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

// ---- clap_plugin_audio_ports ----

namespace {

// Main thread, no lock.
uint32_t AudioPortsCount(const clap_plugin* plugin, bool isInput) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->AudioPortsCount(isInput) : 0;
}

// Main thread, no lock.
bool AudioPortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                   clap_audio_port_info* info) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("audio_ports.get", info, "info") &&
         self->AudioPortsGet(index, isInput, info);
}

} // namespace

const clap_plugin_audio_ports kClapAudioPorts = {AudioPortsCount, AudioPortsGet};
