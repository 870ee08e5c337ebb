/* The ABI headers seen by a C compiler: hosts and plug-ins written in C include the same layouts.
 */
#include "clap/abi/clap.h"

#include <stddef.h>

/* abi_test.cpp declares this struct a second time to read the table. Members, their types and
   their order must stay the same in both, since the linker does not compare them. */
struct AbiCLayout {
  const char* name;
  size_t size;
  size_t align;
};

/* #s yields the bare tag, without the word struct, and that text is the key under which the C++
   test looks up its own measurement. */
#define LAYOUT(s)                                                                                  \
  { #s, sizeof(struct s), _Alignof(struct s) }

/* A const object at file scope has external linkage in C, so the C++ test can link to the table.
   Rows are matched by name and may stand in any order. */
const struct AbiCLayout kAbiCLayouts[] = {
    LAYOUT(clap_version),
    LAYOUT(clap_event_header),
    LAYOUT(clap_plugin_entry),
    LAYOUT(clap_plugin_factory),
    LAYOUT(clap_plugin_descriptor),
    LAYOUT(clap_plugin),
    LAYOUT(clap_host),
    LAYOUT(clap_process),
    LAYOUT(clap_audio_buffer),
    LAYOUT(clap_event_note),
    LAYOUT(clap_event_note_expression),
    LAYOUT(clap_event_param_value),
    LAYOUT(clap_event_param_mod),
    LAYOUT(clap_event_param_gesture),
    LAYOUT(clap_event_transport),
    LAYOUT(clap_event_midi),
    LAYOUT(clap_event_midi_sysex),
    LAYOUT(clap_event_midi2),
    LAYOUT(clap_input_events),
    LAYOUT(clap_output_events),
    LAYOUT(clap_istream),
    LAYOUT(clap_ostream),
    LAYOUT(clap_param_info),
    LAYOUT(clap_plugin_params),
    LAYOUT(clap_host_params),
    LAYOUT(clap_plugin_state),
    LAYOUT(clap_host_state),
    LAYOUT(clap_audio_port_info),
    LAYOUT(clap_plugin_audio_ports),
    LAYOUT(clap_host_audio_ports),
    LAYOUT(clap_plugin_latency),
    LAYOUT(clap_host_latency),
    LAYOUT(clap_plugin_render),
    LAYOUT(clap_note_port_info),
    LAYOUT(clap_plugin_note_ports),
    LAYOUT(clap_host_note_ports),
    LAYOUT(clap_note_name),
    LAYOUT(clap_plugin_note_name),
    LAYOUT(clap_host_note_name),
    LAYOUT(clap_window),
    LAYOUT(clap_gui_resize_hints),
    LAYOUT(clap_plugin_gui),
    LAYOUT(clap_host_gui),
    LAYOUT(clap_plugin_timer_support),
    LAYOUT(clap_host_timer_support),
    LAYOUT(clap_plugin_posix_fd_support),
    LAYOUT(clap_host_posix_fd_support),
    LAYOUT(clap_host_log),
    LAYOUT(clap_host_thread_check),
    LAYOUT(clap_plugin_tail),
    LAYOUT(clap_host_tail),
};
/* Computed here because the C++ side sees an array of unknown bound, to which sizeof cannot be
   applied. */
const size_t kAbiCLayoutCount = sizeof kAbiCLayouts / sizeof kAbiCLayouts[0];
