/*
 * Implements CLAP's event lists over stored copies of events, and builds single events to put in
 * them. The C callbacks get back to their list object through ctx, which is why the lists cannot
 * be copied. Input lists are filled by the caller and read by the plug-in; output lists work the
 * other way round.
 */
#include "host/HostEvents.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<uint64_t> CopyBytes(const void* bytes, size_t size) {
  // Rounded up to whole words: 20 bytes take 3, and the bytes left over stay zero.
  std::vector<uint64_t> words((size + 7) / 8);
  std::memcpy(words.data(), bytes, size);
  return words;
}

} // namespace

InputEvents::InputEvents() {
  mList.ctx = this;
  // size and get: audio thread (process) or main thread (flush).
  mList.size = [](const clap_input_events* list) {
    return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->mEvents.size());
  };
  mList.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
    const auto& events = static_cast<const InputEvents*>(list->ctx)->mEvents;
    if (index >= events.size())
      return nullptr;
    return reinterpret_cast<const clap_event_header*>(events[index].data());
  };
}

void InputEvents::AddBytes(const void* bytes, size_t size) {
  // At least a full header is read, so bytes must point to that much even when size is smaller.
  mEvents.push_back(CopyBytes(bytes, std::max(size, sizeof(clap_event_header))));
}

OutputEvents::OutputEvents(int accept) : mAccept(accept) {
  mList.ctx = this;
  // Audio thread (process) or main thread (flush).
  mList.try_push = [](const clap_output_events* list, const clap_event_header* event) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    // The limit is compared with the events held now, so Clear makes room again. With a limit of 2
    // the third push is refused; a null event always is.
    if (!event || (self->mAccept >= 0 && self->mEvents.size() >= size_t(self->mAccept))) {
      ++self->refused;
      return false;
    }
    // Trusts the size in the event's own header, but copies no less than the header.
    self->mEvents.push_back(CopyBytes(event, std::max<size_t>(event->size, sizeof *event)));
    return true;
  };
}

const clap_event_header* OutputEvents::At(size_t index) const {
  if (index >= mEvents.size())
    return nullptr;
  return reinterpret_cast<const clap_event_header*>(mEvents[index].data());
}

namespace {

clap_event_header Header(uint32_t size, uint32_t time, uint16_t type) {
  return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

} // namespace

clap_event_param_value ParamValueEvent(uint32_t time, clap_id id, double value, void* cookie) {
  clap_event_param_value event;
  event.header = Header(sizeof event, time, CLAP_EVENT_PARAM_VALUE);
  event.param_id = id;
  event.cookie = cookie;
  // In CLAP, -1 is a wildcard here: the value applies to the parameter as a whole, not to one
  // note.
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = value;
  return event;
}

clap_event_note NoteEvent(uint32_t time, uint16_t type, int16_t key, double velocity,
                          int16_t channel, int16_t port) {
  clap_event_note event;
  event.header = Header(sizeof event, time, type);
  event.note_id = -1;
  event.port_index = port;
  event.channel = channel;
  event.key = key;
  event.velocity = velocity;
  return event;
}

clap_event_midi MidiEvent(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
  clap_event_midi event;
  event.header = Header(sizeof event, time, CLAP_EVENT_MIDI);
  event.port_index = 0;
  event.data[0] = status;
  event.data[1] = data1;
  event.data[2] = data2;
  return event;
}
