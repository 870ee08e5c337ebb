#pragma once
// Event lists as a host hands them over, and the events a host sends.

#include "clap/abi/clap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An input event list built event by event. Each event is stored as the bytes given, so a test
// can hand over headers that lie about their size.
class InputEvents {
public:
  InputEvents();
  template <class Event> explicit InputEvents(const std::vector<Event>& events) : InputEvents() {
    for (const Event& event : events)
      Add(event);
  }
  InputEvents(const InputEvents&) = delete;
  InputEvents& operator=(const InputEvents&) = delete;
  template <class Event> void Add(const Event& event) { AddBytes(&event, sizeof event); }
  void AddBytes(const void* bytes, size_t size);
  const clap_input_events* Get() const { return &mList; }
  size_t Count() const { return mEvents.size(); }

private:
  std::vector<std::vector<uint64_t>> mEvents; // uint64_t keeps every event 8-byte aligned
  clap_input_events mList;
};

// An output event list that keeps a copy of every accepted push. After `accept` pushes it refuses
// every further one (negative: accepts all).
class OutputEvents {
public:
  explicit OutputEvents(int accept = -1);
  OutputEvents(const OutputEvents&) = delete;
  OutputEvents& operator=(const OutputEvents&) = delete;
  const clap_output_events* Get() const { return &mList; }
  size_t Count() const { return mEvents.size(); }
  const clap_event_header* At(size_t index) const;
  // The event at index as its record, or null when its type differs.
  template <class Event> const Event* As(size_t index, uint16_t type) const {
    const clap_event_header* header = At(index);
    return header && header->type == type ? reinterpret_cast<const Event*>(header) : nullptr;
  }
  void Clear() { mEvents.clear(); }
  int refused = 0;

private:
  int mAccept;
  std::vector<std::vector<uint64_t>> mEvents;
  clap_output_events mList;
};

// Events as a host sends them: core space, flags 0.
clap_event_param_value ParamValueEvent(uint32_t time, clap_id id, double value,
                                       void* cookie = nullptr);
clap_event_note NoteEvent(uint32_t time, uint16_t type, int16_t key, double velocity,
                          int16_t channel = 0, int16_t port = 0);
clap_event_midi MidiEvent(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
