// The binding's constant tables, shared by every instance; each is defined beside its trampolines.
#pragma once

#include "clap/abi/clap.h"

extern const clap_plugin_descriptor kClapDescriptor;
// The clap_plugin of a new instance, plugin_data still null.
extern const clap_plugin kClapPluginCallbacks;
extern const clap_plugin_params kClapParams;
extern const clap_plugin_state kClapState;
extern const clap_plugin_audio_ports kClapAudioPorts;
extern const clap_plugin_latency kClapLatency;
extern const clap_plugin_tail kClapTail;
extern const clap_plugin_render kClapRender;
extern const clap_plugin_gui kClapGui;
extern const clap_plugin_timer_support kClapTimerSupport;
extern const clap_plugin_posix_fd_support kClapPosixFdSupport;
