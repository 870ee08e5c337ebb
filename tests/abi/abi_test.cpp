// Holds the project's own CLAP declarations against the published 1.1.10 ABI, as copied into
// tests/data/abi: every struct's size and alignment, every member's offset, order and size, every
// constant and id string. The same headers compiled as C must agree with the C++ view.
#include "clap/abi/clap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
// Repeats the struct of abi_c_layouts.c member for member. The rows are read straight from the
// object the C compiler laid out, so a change to one declaration without the other would misread
// them.
struct AbiCLayout {
  const char* name;
  size_t size;
  size_t align;
};
// The explicit extern is needed even inside the linkage block: without it a const object in C++
// would be a definition private to this file, not a reference to the C table.
extern const AbiCLayout kAbiCLayouts[];
extern const size_t kAbiCLayoutCount;
}

namespace {

// One row of the C++ view, describing either a whole struct or one of its members. Owner ties the
// rows of a struct together, and the tests tell the two kinds apart by the empty member name.
struct Measured {
  std::string owner;
  std::string member; // empty for the struct itself
  // In bytes from the start of the owner; 0 in a struct's own row.
  size_t offset;
  size_t size;
  // Filled in for a struct's own row only. Member rows carry 0, and no test compares it.
  size_t align;
};

// The struct's own row. The owner is the stringised name, so it has to be spelled just as the
// layout facts and the C table spell it.
#define STRUCT(s)                                                                                  \
  Measured {                                                                                       \
#s, "", 0, sizeof(s), alignof(s)                                                               \
  }
// The operand of sizeof is not evaluated, so the null pointer is never followed; it only gives the
// expression the member's type. The final 0 stands in the unused alignment field.
#define MEMBER(s, m)                                                                               \
  Measured {                                                                                       \
#s, #m, offsetof(s, m), sizeof(static_cast <s*>(nullptr)->m), 0                                \
  }
// For a union member without a name of its own: offset and size are taken through one of its
// alternatives, m, while the row is named "(anonymous)", which has to equal the name given in the
// layout facts. The size is that of the alternative, so m should be one as large as the union.
#define ANONYMOUS(s, m)                                                                            \
  Measured {                                                                                       \
#s, "(anonymous)", offsetof(s, m), sizeof(static_cast <s*>(nullptr)->m), 0                     \
  }

// Row order matters within a struct: its STRUCT row comes first, then its members in the published
// order, because the layout test takes the first row as the struct and pairs the rest with the
// facts by position. A new struct also needs a row in the C table, an entry in the layout facts
// and a higher count in FactsAreReadable.
const std::vector<Measured> kMeasured = {
    STRUCT(clap_version),
    MEMBER(clap_version, major),
    MEMBER(clap_version, minor),
    MEMBER(clap_version, revision),
    STRUCT(clap_event_header),
    MEMBER(clap_event_header, size),
    MEMBER(clap_event_header, time),
    MEMBER(clap_event_header, space_id),
    MEMBER(clap_event_header, type),
    MEMBER(clap_event_header, flags),
    STRUCT(clap_plugin_entry),
    MEMBER(clap_plugin_entry, clap_version),
    MEMBER(clap_plugin_entry, init),
    MEMBER(clap_plugin_entry, deinit),
    MEMBER(clap_plugin_entry, get_factory),
    STRUCT(clap_plugin_factory),
    MEMBER(clap_plugin_factory, get_plugin_count),
    MEMBER(clap_plugin_factory, get_plugin_descriptor),
    MEMBER(clap_plugin_factory, create_plugin),
    STRUCT(clap_plugin_descriptor),
    MEMBER(clap_plugin_descriptor, clap_version),
    MEMBER(clap_plugin_descriptor, id),
    MEMBER(clap_plugin_descriptor, name),
    MEMBER(clap_plugin_descriptor, vendor),
    MEMBER(clap_plugin_descriptor, url),
    MEMBER(clap_plugin_descriptor, manual_url),
    MEMBER(clap_plugin_descriptor, support_url),
    MEMBER(clap_plugin_descriptor, version),
    MEMBER(clap_plugin_descriptor, description),
    MEMBER(clap_plugin_descriptor, features),
    STRUCT(clap_plugin),
    MEMBER(clap_plugin, desc),
    MEMBER(clap_plugin, plugin_data),
    MEMBER(clap_plugin, init),
    MEMBER(clap_plugin, destroy),
    MEMBER(clap_plugin, activate),
    MEMBER(clap_plugin, deactivate),
    MEMBER(clap_plugin, start_processing),
    MEMBER(clap_plugin, stop_processing),
    MEMBER(clap_plugin, reset),
    MEMBER(clap_plugin, process),
    MEMBER(clap_plugin, get_extension),
    MEMBER(clap_plugin, on_main_thread),
    STRUCT(clap_host),
    MEMBER(clap_host, clap_version),
    MEMBER(clap_host, host_data),
    MEMBER(clap_host, name),
    MEMBER(clap_host, vendor),
    MEMBER(clap_host, url),
    MEMBER(clap_host, version),
    MEMBER(clap_host, get_extension),
    MEMBER(clap_host, request_restart),
    MEMBER(clap_host, request_process),
    MEMBER(clap_host, request_callback),
    STRUCT(clap_process),
    MEMBER(clap_process, steady_time),
    MEMBER(clap_process, frames_count),
    MEMBER(clap_process, transport),
    MEMBER(clap_process, audio_inputs),
    MEMBER(clap_process, audio_outputs),
    MEMBER(clap_process, audio_inputs_count),
    MEMBER(clap_process, audio_outputs_count),
    MEMBER(clap_process, in_events),
    MEMBER(clap_process, out_events),
    STRUCT(clap_audio_buffer),
    MEMBER(clap_audio_buffer, data32),
    MEMBER(clap_audio_buffer, data64),
    MEMBER(clap_audio_buffer, channel_count),
    MEMBER(clap_audio_buffer, latency),
    MEMBER(clap_audio_buffer, constant_mask),
    STRUCT(clap_event_note),
    MEMBER(clap_event_note, header),
    MEMBER(clap_event_note, note_id),
    MEMBER(clap_event_note, port_index),
    MEMBER(clap_event_note, channel),
    MEMBER(clap_event_note, key),
    MEMBER(clap_event_note, velocity),
    STRUCT(clap_event_note_expression),
    MEMBER(clap_event_note_expression, header),
    MEMBER(clap_event_note_expression, expression_id),
    MEMBER(clap_event_note_expression, note_id),
    MEMBER(clap_event_note_expression, port_index),
    MEMBER(clap_event_note_expression, channel),
    MEMBER(clap_event_note_expression, key),
    MEMBER(clap_event_note_expression, value),
    STRUCT(clap_event_param_value),
    MEMBER(clap_event_param_value, header),
    MEMBER(clap_event_param_value, param_id),
    MEMBER(clap_event_param_value, cookie),
    MEMBER(clap_event_param_value, note_id),
    MEMBER(clap_event_param_value, port_index),
    MEMBER(clap_event_param_value, channel),
    MEMBER(clap_event_param_value, key),
    MEMBER(clap_event_param_value, value),
    STRUCT(clap_event_param_mod),
    MEMBER(clap_event_param_mod, header),
    MEMBER(clap_event_param_mod, param_id),
    MEMBER(clap_event_param_mod, cookie),
    MEMBER(clap_event_param_mod, note_id),
    MEMBER(clap_event_param_mod, port_index),
    MEMBER(clap_event_param_mod, channel),
    MEMBER(clap_event_param_mod, key),
    MEMBER(clap_event_param_mod, amount),
    STRUCT(clap_event_param_gesture),
    MEMBER(clap_event_param_gesture, header),
    MEMBER(clap_event_param_gesture, param_id),
    STRUCT(clap_event_transport),
    MEMBER(clap_event_transport, header),
    MEMBER(clap_event_transport, flags),
    MEMBER(clap_event_transport, song_pos_beats),
    MEMBER(clap_event_transport, song_pos_seconds),
    MEMBER(clap_event_transport, tempo),
    MEMBER(clap_event_transport, tempo_inc),
    MEMBER(clap_event_transport, loop_start_beats),
    MEMBER(clap_event_transport, loop_end_beats),
    MEMBER(clap_event_transport, loop_start_seconds),
    MEMBER(clap_event_transport, loop_end_seconds),
    MEMBER(clap_event_transport, bar_start),
    MEMBER(clap_event_transport, bar_number),
    MEMBER(clap_event_transport, tsig_num),
    MEMBER(clap_event_transport, tsig_denom),
    STRUCT(clap_event_midi),
    MEMBER(clap_event_midi, header),
    MEMBER(clap_event_midi, port_index),
    MEMBER(clap_event_midi, data),
    STRUCT(clap_event_midi_sysex),
    MEMBER(clap_event_midi_sysex, header),
    MEMBER(clap_event_midi_sysex, port_index),
    MEMBER(clap_event_midi_sysex, buffer),
    MEMBER(clap_event_midi_sysex, size),
    STRUCT(clap_event_midi2),
    MEMBER(clap_event_midi2, header),
    MEMBER(clap_event_midi2, port_index),
    MEMBER(clap_event_midi2, data),
    STRUCT(clap_input_events),
    MEMBER(clap_input_events, ctx),
    MEMBER(clap_input_events, size),
    MEMBER(clap_input_events, get),
    STRUCT(clap_output_events),
    MEMBER(clap_output_events, ctx),
    MEMBER(clap_output_events, try_push),
    STRUCT(clap_istream),
    MEMBER(clap_istream, ctx),
    MEMBER(clap_istream, read),
    STRUCT(clap_ostream),
    MEMBER(clap_ostream, ctx),
    MEMBER(clap_ostream, write),
    STRUCT(clap_param_info),
    MEMBER(clap_param_info, id),
    MEMBER(clap_param_info, flags),
    MEMBER(clap_param_info, cookie),
    MEMBER(clap_param_info, name),
    MEMBER(clap_param_info, module),
    MEMBER(clap_param_info, min_value),
    MEMBER(clap_param_info, max_value),
    MEMBER(clap_param_info, default_value),
    STRUCT(clap_plugin_params),
    MEMBER(clap_plugin_params, count),
    MEMBER(clap_plugin_params, get_info),
    MEMBER(clap_plugin_params, get_value),
    MEMBER(clap_plugin_params, value_to_text),
    MEMBER(clap_plugin_params, text_to_value),
    MEMBER(clap_plugin_params, flush),
    STRUCT(clap_host_params),
    MEMBER(clap_host_params, rescan),
    MEMBER(clap_host_params, clear),
    MEMBER(clap_host_params, request_flush),
    STRUCT(clap_plugin_state),
    MEMBER(clap_plugin_state, save),
    MEMBER(clap_plugin_state, load),
    STRUCT(clap_host_state),
    MEMBER(clap_host_state, mark_dirty),
    STRUCT(clap_audio_port_info),
    MEMBER(clap_audio_port_info, id),
    MEMBER(clap_audio_port_info, name),
    MEMBER(clap_audio_port_info, flags),
    MEMBER(clap_audio_port_info, channel_count),
    MEMBER(clap_audio_port_info, port_type),
    MEMBER(clap_audio_port_info, in_place_pair),
    STRUCT(clap_plugin_audio_ports),
    MEMBER(clap_plugin_audio_ports, count),
    MEMBER(clap_plugin_audio_ports, get),
    STRUCT(clap_host_audio_ports),
    MEMBER(clap_host_audio_ports, is_rescan_flag_supported),
    MEMBER(clap_host_audio_ports, rescan),
    STRUCT(clap_plugin_latency),
    MEMBER(clap_plugin_latency, get),
    STRUCT(clap_host_latency),
    MEMBER(clap_host_latency, changed),
    STRUCT(clap_plugin_render),
    MEMBER(clap_plugin_render, has_hard_realtime_requirement),
    MEMBER(clap_plugin_render, set),
    STRUCT(clap_note_port_info),
    MEMBER(clap_note_port_info, id),
    MEMBER(clap_note_port_info, supported_dialects),
    MEMBER(clap_note_port_info, preferred_dialect),
    MEMBER(clap_note_port_info, name),
    STRUCT(clap_plugin_note_ports),
    MEMBER(clap_plugin_note_ports, count),
    MEMBER(clap_plugin_note_ports, get),
    STRUCT(clap_host_note_ports),
    MEMBER(clap_host_note_ports, supported_dialects),
    MEMBER(clap_host_note_ports, rescan),
    STRUCT(clap_note_name),
    MEMBER(clap_note_name, name),
    MEMBER(clap_note_name, port),
    MEMBER(clap_note_name, key),
    MEMBER(clap_note_name, channel),
    STRUCT(clap_plugin_note_name),
    MEMBER(clap_plugin_note_name, count),
    MEMBER(clap_plugin_note_name, get),
    STRUCT(clap_host_note_name),
    MEMBER(clap_host_note_name, changed),
    STRUCT(clap_window),
    MEMBER(clap_window, api),
    ANONYMOUS(clap_window, x11),
    STRUCT(clap_gui_resize_hints),
    MEMBER(clap_gui_resize_hints, can_resize_horizontally),
    MEMBER(clap_gui_resize_hints, can_resize_vertically),
    MEMBER(clap_gui_resize_hints, preserve_aspect_ratio),
    MEMBER(clap_gui_resize_hints, aspect_ratio_width),
    MEMBER(clap_gui_resize_hints, aspect_ratio_height),
    STRUCT(clap_plugin_gui),
    MEMBER(clap_plugin_gui, is_api_supported),
    MEMBER(clap_plugin_gui, get_preferred_api),
    MEMBER(clap_plugin_gui, create),
    MEMBER(clap_plugin_gui, destroy),
    MEMBER(clap_plugin_gui, set_scale),
    MEMBER(clap_plugin_gui, get_size),
    MEMBER(clap_plugin_gui, can_resize),
    MEMBER(clap_plugin_gui, get_resize_hints),
    MEMBER(clap_plugin_gui, adjust_size),
    MEMBER(clap_plugin_gui, set_size),
    MEMBER(clap_plugin_gui, set_parent),
    MEMBER(clap_plugin_gui, set_transient),
    MEMBER(clap_plugin_gui, suggest_title),
    MEMBER(clap_plugin_gui, show),
    MEMBER(clap_plugin_gui, hide),
    STRUCT(clap_host_gui),
    MEMBER(clap_host_gui, resize_hints_changed),
    MEMBER(clap_host_gui, request_resize),
    MEMBER(clap_host_gui, request_show),
    MEMBER(clap_host_gui, request_hide),
    MEMBER(clap_host_gui, closed),
    STRUCT(clap_plugin_timer_support),
    MEMBER(clap_plugin_timer_support, on_timer),
    STRUCT(clap_host_timer_support),
    MEMBER(clap_host_timer_support, register_timer),
    MEMBER(clap_host_timer_support, unregister_timer),
    STRUCT(clap_plugin_posix_fd_support),
    MEMBER(clap_plugin_posix_fd_support, on_fd),
    STRUCT(clap_host_posix_fd_support),
    MEMBER(clap_host_posix_fd_support, register_fd),
    MEMBER(clap_host_posix_fd_support, modify_fd),
    MEMBER(clap_host_posix_fd_support, unregister_fd),
    STRUCT(clap_host_log),
    MEMBER(clap_host_log, log),
    STRUCT(clap_host_thread_check),
    MEMBER(clap_host_thread_check, is_main_thread),
    MEMBER(clap_host_thread_check, is_audio_thread),
    STRUCT(clap_plugin_tail),
    MEMBER(clap_plugin_tail, get),
    STRUCT(clap_host_tail),
    MEMBER(clap_host_tail, changed),
};

// A constant reduced to its name and its value as text, so that numbers and strings go through one
// comparison.
struct ConstantValue {
  std::string name;
  std::string text; // the value as the facts write it: a decimal number or a quoted string
};

// Everything numeric is widened to unsigned 64 bits first, so a negative constant would come out
// wrapped: -1 as 18446744073709551615. The facts have to write it the same way.
std::string Decimal(uint64_t value) {
  return std::to_string(value);
}
// The added quotes keep a string apart from a number: the text "1" with its quotes never equals
// the number 1. Nothing inside the string is escaped.
std::string Quoted(const char* value) {
  return std::string("\"") + value + "\"";
}

// #c takes the constant's name before any macro expansion, while the c in the cast does expand.
// NUMBER must therefore be used directly: passed through another macro, a constant that is itself
// a macro would arrive as its value and the name would be lost.
#define NUMBER(c)                                                                                  \
  ConstantValue {                                                                                  \
#c, Decimal(static_cast <uint64_t>(c))                                                         \
  }
// Like NUMBER, for constants that convert to const char*; the name is stringised unexpanded here
// too.
#define TEXT(c)                                                                                    \
  ConstantValue {                                                                                  \
#c, Quoted(c)                                                                                  \
  }

// Looked up by name, so the order is free, but each name may stand here only once: the tests
// compare the length of this list with the number of facts, and a repeated row would make it too
// long.
const std::vector<ConstantValue> kConstants = {
    NUMBER(CLAP_VERSION_MAJOR),
    NUMBER(CLAP_VERSION_MINOR),
    NUMBER(CLAP_VERSION_REVISION),
    NUMBER(CLAP_CORE_EVENT_SPACE_ID),
    NUMBER(CLAP_INVALID_ID),
    NUMBER(CLAP_NAME_SIZE),
    NUMBER(CLAP_PATH_SIZE),
    NUMBER(CLAP_EVENT_IS_LIVE),
    NUMBER(CLAP_EVENT_DONT_RECORD),
    NUMBER(CLAP_EVENT_NOTE_ON),
    NUMBER(CLAP_EVENT_NOTE_OFF),
    NUMBER(CLAP_EVENT_NOTE_CHOKE),
    NUMBER(CLAP_EVENT_NOTE_END),
    NUMBER(CLAP_EVENT_NOTE_EXPRESSION),
    NUMBER(CLAP_EVENT_PARAM_VALUE),
    NUMBER(CLAP_EVENT_PARAM_MOD),
    NUMBER(CLAP_EVENT_PARAM_GESTURE_BEGIN),
    NUMBER(CLAP_EVENT_PARAM_GESTURE_END),
    NUMBER(CLAP_EVENT_TRANSPORT),
    NUMBER(CLAP_EVENT_MIDI),
    NUMBER(CLAP_EVENT_MIDI_SYSEX),
    NUMBER(CLAP_EVENT_MIDI2),
    NUMBER(CLAP_TRANSPORT_HAS_TEMPO),
    NUMBER(CLAP_TRANSPORT_HAS_BEATS_TIMELINE),
    NUMBER(CLAP_TRANSPORT_HAS_SECONDS_TIMELINE),
    NUMBER(CLAP_TRANSPORT_HAS_TIME_SIGNATURE),
    NUMBER(CLAP_TRANSPORT_IS_PLAYING),
    NUMBER(CLAP_TRANSPORT_IS_RECORDING),
    NUMBER(CLAP_TRANSPORT_IS_LOOP_ACTIVE),
    NUMBER(CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL),
    NUMBER(CLAP_BEATTIME_FACTOR),
    NUMBER(CLAP_SECTIME_FACTOR),
    NUMBER(CLAP_PROCESS_ERROR),
    NUMBER(CLAP_PROCESS_CONTINUE),
    NUMBER(CLAP_PROCESS_CONTINUE_IF_NOT_QUIET),
    NUMBER(CLAP_PROCESS_TAIL),
    NUMBER(CLAP_PROCESS_SLEEP),
    NUMBER(CLAP_PARAM_IS_STEPPED),
    NUMBER(CLAP_PARAM_IS_PERIODIC),
    NUMBER(CLAP_PARAM_IS_HIDDEN),
    NUMBER(CLAP_PARAM_IS_READONLY),
    NUMBER(CLAP_PARAM_IS_BYPASS),
    NUMBER(CLAP_PARAM_IS_AUTOMATABLE),
    NUMBER(CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID),
    NUMBER(CLAP_PARAM_IS_AUTOMATABLE_PER_KEY),
    NUMBER(CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL),
    NUMBER(CLAP_PARAM_IS_AUTOMATABLE_PER_PORT),
    NUMBER(CLAP_PARAM_IS_MODULATABLE),
    NUMBER(CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID),
    NUMBER(CLAP_PARAM_IS_MODULATABLE_PER_KEY),
    NUMBER(CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL),
    NUMBER(CLAP_PARAM_IS_MODULATABLE_PER_PORT),
    NUMBER(CLAP_PARAM_REQUIRES_PROCESS),
    NUMBER(CLAP_PARAM_RESCAN_VALUES),
    NUMBER(CLAP_PARAM_RESCAN_TEXT),
    NUMBER(CLAP_PARAM_RESCAN_INFO),
    NUMBER(CLAP_PARAM_RESCAN_ALL),
    NUMBER(CLAP_PARAM_CLEAR_ALL),
    NUMBER(CLAP_PARAM_CLEAR_AUTOMATIONS),
    NUMBER(CLAP_PARAM_CLEAR_MODULATIONS),
    NUMBER(CLAP_AUDIO_PORT_IS_MAIN),
    NUMBER(CLAP_AUDIO_PORT_SUPPORTS_64BITS),
    NUMBER(CLAP_AUDIO_PORT_PREFERS_64BITS),
    NUMBER(CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE),
    NUMBER(CLAP_RENDER_REALTIME),
    NUMBER(CLAP_RENDER_OFFLINE),
    NUMBER(CLAP_NOTE_DIALECT_CLAP),
    NUMBER(CLAP_NOTE_DIALECT_MIDI),
    NUMBER(CLAP_NOTE_DIALECT_MIDI_MPE),
    NUMBER(CLAP_NOTE_DIALECT_MIDI2),
    NUMBER(CLAP_POSIX_FD_READ),
    NUMBER(CLAP_POSIX_FD_WRITE),
    NUMBER(CLAP_POSIX_FD_ERROR),
    NUMBER(CLAP_LOG_DEBUG),
    NUMBER(CLAP_LOG_INFO),
    NUMBER(CLAP_LOG_WARNING),
    NUMBER(CLAP_LOG_ERROR),
    NUMBER(CLAP_LOG_FATAL),
    NUMBER(CLAP_LOG_HOST_MISBEHAVING),
    NUMBER(CLAP_LOG_PLUGIN_MISBEHAVING),
    TEXT(CLAP_PLUGIN_FACTORY_ID),
    TEXT(CLAP_EXT_PARAMS),
    TEXT(CLAP_EXT_STATE),
    TEXT(CLAP_EXT_AUDIO_PORTS),
    TEXT(CLAP_EXT_LATENCY),
    TEXT(CLAP_EXT_RENDER),
    TEXT(CLAP_EXT_NOTE_PORTS),
    TEXT(CLAP_EXT_NOTE_NAME),
    TEXT(CLAP_EXT_GUI),
    TEXT(CLAP_EXT_TIMER_SUPPORT),
    TEXT(CLAP_EXT_POSIX_FD_SUPPORT),
    TEXT(CLAP_EXT_LOG),
    TEXT(CLAP_EXT_THREAD_CHECK),
    TEXT(CLAP_EXT_TAIL),
    TEXT(CLAP_WINDOW_API_X11),
    TEXT(CLAP_WINDOW_API_COCOA),
    TEXT(CLAP_WINDOW_API_WIN32),
    TEXT(CLAP_WINDOW_API_WAYLAND),
    TEXT(CLAP_PORT_MONO),
    TEXT(CLAP_PORT_STEREO),
    TEXT(CLAP_PLUGIN_FEATURE_AUDIO_EFFECT),
    TEXT(CLAP_PLUGIN_FEATURE_STEREO),
    TEXT(CLAP_PLUGIN_FEATURE_EQUALIZER),
};

// One member line of the layout facts. The type is kept as written there, and SizeOfFactType turns
// it into the expected size.
struct FactMember {
  size_t offset;
  std::string name;
  std::string type;
};
// A published struct with its members in the order of the facts, which is the order the test
// demands of the measured rows.
struct FactStruct {
  std::string name;
  // The zeros matter when a struct line ends early: a number that is not there stays 0, and no
  // sizeof or alignof is ever 0, so the comparison fails.
  size_t size = 0;
  size_t align = 0;
  std::vector<FactMember> members;
};

// Returns the non-empty lines of a fact file. A file that cannot be opened gives an empty list and
// no error; FactsAreReadable turns that into a message naming the directory. The test data macro
// must be a string literal, since it is joined to "/abi/" by literal concatenation.
std::vector<std::string> ReadLines(const char* file) {
  std::ifstream in(std::string(QUILLMOOR_TEST_DATA "/abi/") + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

// Parses the layout facts, in which a struct line opens a struct and the lines after it are its
// members until the next struct line. A member line holds offset, name and type: "4 minor
// uint32_t" becomes offset 4, name minor, type uint32_t.
std::vector<FactStruct> ReadLayouts() {
  std::vector<FactStruct> structs;
  for (const std::string& line : ReadLines("clap-1.1.10-layouts.txt")) {
    std::istringstream fields(line);
    // The blank after the word is part of the test. Lines shorter than seven characters simply
    // compare unequal.
    if (line.compare(0, 7, "struct ") == 0) {
      FactStruct s;
      std::string keyword, sizeWord, alignWord;
      // The words in front of the two numbers are read only to step over them; their spelling is
      // not checked.
      fields >> keyword >> s.name >> sizeWord >> s.size >> alignWord >> s.align;
      structs.push_back(s);
      continue;
    }
    FactMember m;
    fields >> m.offset >> m.name;
    // The type is the rest of the line, not one word, because types such as pointers to const
    // contain blanks. std::ws removes the blanks in front, which would otherwise become part of
    // the type and defeat the lookups by its first characters.
    std::getline(fields >> std::ws, m.type);
    // Guards back(), which needs at least one struct: a member line ahead of the first struct line
    // is dropped.
    if (!structs.empty())
      structs.back().members.push_back(m);
  }
  return structs;
}

// The size a member of that type must have on LP64, or 0 when the type is not known here.
size_t SizeOfFactType(const std::string& type, const std::vector<FactStruct>& structs) {
  // The sizes are written out rather than taken with sizeof, so a wrong typedef in the project's
  // headers cannot shift the expected value along with the measured one. A type must be spelled
  // exactly like its key, without qualifiers.
  static const std::map<std::string, size_t> kScalars = {{"bool", 1},
                                                         {"char", 1},
                                                         {"uint8_t", 1},
                                                         {"int16_t", 2},
                                                         {"uint16_t", 2},
                                                         {"int32_t", 4},
                                                         {"uint32_t", 4},
                                                         {"clap_id", 4},
                                                         {"clap_note_expression", 4},
                                                         {"clap_param_info_flags", 4},
                                                         {"int64_t", 8},
                                                         {"uint64_t", 8},
                                                         {"double", 8},
                                                         {"clap_beattime", 8},
                                                         {"clap_sectime", 8}};
  // Pointers have to be recognised before the other cases: "struct clap_host *" would otherwise be
  // looked up as a struct called "clap_host *" and come out as unknown. "(*)" marks a function
  // pointer, whose text ends in its parameter list rather than in a star. The one union measured,
  // in clap_window, counts as 8 bytes.
  if (type.find("(*)") != std::string::npos || type.back() == '*' ||
      type.compare(0, 5, "union") == 0)
    return 8;
  // An array is its element's size times its count: "char[256]" gives 1 x 256, and stoul stops at
  // the closing bracket. An array of pointers ends in a bracket, so it passes the pointer test
  // above and its element is recognised in the recursive call. An unknown element gives 0, and the
  // product stays 0.
  const size_t bracket = type.find('[');
  if (bracket != std::string::npos)
    return SizeOfFactType(type.substr(0, bracket), structs) * std::stoul(type.substr(bracket + 1));
  // A struct held by value takes its size from the facts, not from the compiler, so "struct
  // clap_event_header" gives the published size even if the project's own declaration differs.
  if (type.compare(0, 7, "struct ") == 0) {
    for (const FactStruct& s : structs)
      if (s.name == type.substr(7))
        return s.size;
    // A struct without a layout of its own in the facts counts as unknown, which the caller
    // reports.
    return 0;
  }
  // find rather than operator[], which a const map does not offer; an unknown spelling ends as 0
  // instead of passing unnoticed.
  auto found = kScalars.find(type);
  return found == kScalars.end() ? 0 : found->second;
}

// Points at missing or incomplete fact files directly, where the other tests would report
// mismatches struct by struct. The 51 is the number of STRUCT rows in kMeasured and of rows in the
// C table, and it changes with them. The second check counts lines, so the constants file must
// hold one constant per line and nothing else.
TEST(ClapAbi, FactsAreReadable) {
  EXPECT_EQ(ReadLayouts().size(), 51u) << "layout facts missing from " QUILLMOOR_TEST_DATA "/abi";
  EXPECT_EQ(ReadLines("clap-1.1.10-constants.txt").size(), kConstants.size())
      << "constant facts missing from " QUILLMOOR_TEST_DATA "/abi";
}

// Compares in both directions: every published struct must be measured, and every measured row
// must belong to a published struct. Within a struct, rows and facts are paired by position.
TEST(ClapAbi, EveryStructHasThePublishedLayout) {
  const std::vector<FactStruct> facts = ReadLayouts();
  for (const FactStruct& fact : facts) {
    // Gathers the struct's rows in table order, so ours[0] is its STRUCT row and ours[i + 1] its
    // member i. The pointers stay valid because kMeasured is const and never grows.
    std::vector<const Measured*> ours;
    for (const Measured& m : kMeasured)
      if (m.owner == fact.name)
        ours.push_back(&m);
    // Fatal, unlike the checks on size and alignment, because ours[0] is read next. It fails when
    // kMeasured has no row for the struct.
    ASSERT_FALSE(ours.empty()) << fact.name << " is not declared";
    EXPECT_EQ(ours[0]->size, fact.size) << "sizeof(" << fact.name << ")";
    EXPECT_EQ(ours[0]->align, fact.align) << "alignof(" << fact.name << ")";
    // Leaves out the struct's own row; the list is known to be non-empty here, so the subtraction
    // cannot wrap. Also fatal, since with fewer rows than facts the loop below would index past
    // the end.
    ASSERT_EQ(ours.size() - 1, fact.members.size()) << fact.name << ": number of members";
    for (size_t i = 0; i < fact.members.size(); ++i) {
      const FactMember& want = fact.members[i];
      const Measured& got = *ours[i + 1];
      // Comparing names at equal positions catches a renamed member as well as rows in the wrong
      // order. If the header itself swapped two members, the names would still agree and the
      // offset check would fail instead.
      EXPECT_EQ(got.member, want.name) << fact.name << ": member " << i << " out of order";
      EXPECT_EQ(got.offset, want.offset) << "offsetof(" << fact.name << ", " << want.name << ")";
      // A type is checked through its size alone: uint32_t and clap_id both ask for 4. A size of 0
      // means that SizeOfFactType does not know the spelling, and it gets a message of its own so
      // that the fault is not sought in the header.
      const size_t wantSize = SizeOfFactType(want.type, facts);
      EXPECT_NE(wantSize, 0u) << "no size known for the type " << want.type;
      EXPECT_EQ(got.size, wantSize) << fact.name << "." << want.name << " is not a " << want.type;
    }
  }
  // The other direction: a struct measured here but absent from the facts would never be visited
  // by the loop above, so each row's owner is looked up again.
  for (const Measured& m : kMeasured) {
    bool known = false;
    for (const FactStruct& fact : facts)
      known = known || fact.name == m.owner;
    EXPECT_TRUE(known) << m.owner << " is measured but has no published layout";
  }
}

// Checks each constant by name against the facts, then uses the counts to show that no fact is
// left over.
TEST(ClapAbi, EveryConstantHasThePublishedValue) {
  std::map<std::string, std::string> facts;
  for (const std::string& line : ReadLines("clap-1.1.10-constants.txt")) {
    std::istringstream fields(line);
    std::string name, value;
    fields >> name;
    // Takes the rest of the line, so a quoted string containing blanks stays whole, and its quotes
    // stay on to match what Quoted produces.
    std::getline(fields >> std::ws, value);
    // A name that appears twice keeps its last value and counts once, so the size of the map is
    // the number of distinct names.
    facts[name] = value;
  }
  for (const ConstantValue& c : kConstants) {
    auto found = facts.find(c.name);
    // Fatal because the next line reads through the iterator, which must not be the end of the
    // map.
    ASSERT_NE(found, facts.end()) << c.name << " has no published value";
    // Compared as text, so the facts must use plain decimal: "0x10" or "016" would not match 16.
    EXPECT_EQ(c.text, found->second) << c.name;
  }
  // Every entry of kConstants has been found by now, so with distinct names equal counts mean that
  // the facts hold nothing beyond them.
  EXPECT_EQ(facts.size(), kConstants.size()) << "a published constant is not checked";
}

// Sets the sizes and alignments the C compiler found against those of the C++ compiler. The
// published facts play no part here; the layout test ties the C++ numbers to them.
TEST(ClapAbi, CompiledAsCTheLayoutsAgree) {
  // Indexes only the STRUCT rows, those with an empty member name, by struct name. The C table has
  // no member rows to compare.
  std::map<std::string, const Measured*> ours;
  for (const Measured& m : kMeasured)
    if (m.member.empty())
      ours[m.owner] = &m;
  // Equal counts, together with the lookup of each C name below, show that neither side has a
  // struct the other lacks, as long as the C table names each one once.
  ASSERT_EQ(kAbiCLayoutCount, ours.size()) << "the C view checks a different set of structs";
  for (size_t i = 0; i < kAbiCLayoutCount; ++i) {
    const AbiCLayout& c = kAbiCLayouts[i];
    // Must come before the two lookups: operator[] on a missing name would insert a null pointer,
    // which would then be followed.
    ASSERT_TRUE(ours.count(c.name)) << c.name;
    EXPECT_EQ(c.size, ours[c.name]->size) << "C and C++ disagree on sizeof(" << c.name << ")";
    EXPECT_EQ(c.align, ours[c.name]->align) << "C and C++ disagree on alignof(" << c.name << ")";
  }
}

// Major version 1 is the boundary: the headers' own version and a later major are accepted, while
// 0.9.9 is refused despite its high minor and revision numbers. The braces fill major, minor and
// revision in that order.
TEST(ClapAbi, VersionIsCompatibleFromMajorOne) {
  EXPECT_TRUE(clap_version_is_compatible(CLAP_VERSION));
  EXPECT_TRUE(clap_version_is_compatible(clap_version{2, 0, 0}));
  EXPECT_FALSE(clap_version_is_compatible(clap_version{0, 9, 9}));
}

} // namespace
