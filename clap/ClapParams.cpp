// "clap.params": the parameters as the host sees them (normalised, ids = registry indexes) and the
// host's flush.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"
#include "framework/ParamText.h"

#include <cmath>
#include <cstring>

uint32_t IClapPlugin::ParamsCount() {
  return uint32_t(NParams());
}

// The index must already be below ParamsCount, which the trampoline checks: the parameter found
// here is used without a null test.
bool IClapPlugin::ParamsGetInfo(uint32_t index, clap_param_info* info) {
  ScopedLock lock(GetMutex());
  IParam* param = GetParam(int(index));
  // Zeroing first also terminates the two strings: each strncpy below stops one byte short of its
  // array, so the last byte stays zero even when a name is cut.
  std::memset(info, 0, sizeof *info);
  info->id = index;
  info->cookie = param;
  info->flags = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_REQUIRES_PROCESS;
  // Stepped over a range of 0 to 1 leaves a switch just two values, 0 and 1.
  if (param->Kind() == kTypeBool)
    info->flags |= CLAP_PARAM_IS_STEPPED;
  std::strncpy(info->name, param->GetName(), sizeof info->name - 1);
  std::strncpy(info->module, param->GetModule(), sizeof info->module - 1);
  info->min_value = 0.0;
  info->max_value = 1.0;
  // The constructor's value: hosts reset to it, and the info must not change without a rescan.
  info->default_value = param->GetDefaultNormalized();
  return true;
}

bool IClapPlugin::ParamsGetValue(clap_id id, double* value) {
  ScopedLock lock(GetMutex());
  *value = HostValue(int(id));
  return true;
}

bool IClapPlugin::ParamsValueToText(clap_id id, double value, char* buffer, uint32_t capacity) {
  ScopedLock lock(GetMutex());
  IParam* param = GetParam(int(id));
  // Truncated as ApplyParamValue does it, so the text matches what the same value would set: 0.99
  // reads as 0, and only 1.0 as 1.
  if (param->Kind() == kTypeBool)
    value = std::trunc(value);
  // A capacity such as 3000000000 would turn negative as an int, so it is capped first.
  const int size = capacity > uint32_t(INT32_MAX) ? INT32_MAX : int(capacity);
  param->GetDisplayTextFor(buffer, size, value);
  const char* label = param->GetLabel();
  // Appends a space and the label as far as they fit, keeping one byte for the terminator. With
  // "3.5" in a buffer of 6 and the label "dB", the loop stops at length 5 and leaves "3.5 d". A
  // capacity of 0 skips this, as there is no room even for the terminator.
  if (label[0] && size > 0) {
    size_t length = std::strlen(buffer);
    for (const char* add : {" ", label}) {
      for (; *add && length + 1 < size_t(size); ++add)
        buffer[length++] = *add;
    }
    buffer[length] = '\0';
  }
  return true;
}

bool IClapPlugin::ParamsTextToValue(clap_id id, const char* text, double* value) {
  ScopedLock lock(GetMutex());
  return ReadParamText(GetParam(int(id)), text, value);
}

// Does the parameter work of a process call without audio, so event times are not looked at.
// Queued changes go in first: a host event for the same parameter then lands last and its value
// stays.
void IClapPlugin::ParamsFlush(const clap_input_events* in, const clap_output_events* out) {
  ApplyQueuedParamChanges();
  // A missing or incomplete input list skips only the events; publishing and output still run.
  if (in && mChecks.NotNull("flush", in->size, "in.size") &&
      mChecks.NotNull("flush", in->get, "in.get")) {
    const uint32_t n = in->size(in);
    for (uint32_t i = 0; i < n; ++i) {
      const clap_event_header* header = in->get(in, i);
      // Space and type are tested before the size, so other events are passed over without a size
      // check, and the cast happens only once the event is known to be large enough.
      if (header && header->space_id == CLAP_CORE_EVENT_SPACE_ID &&
          header->type == CLAP_EVENT_PARAM_VALUE &&
          mChecks.EventSize("flush", header, sizeof(clap_event_param_value)))
        ApplyParamValue("flush", reinterpret_cast<const clap_event_param_value*>(header));
    }
  }
  // Comes after the loop because ApplyParamValue only notes each change; this publishes them
  // together.
  PublishHostChanges();
  // The pending flag stays: the next process writes the (then empty) queues once more.
  WriteQueuedEvents("flush", out);
}

// ---- clap_plugin_params ----

namespace {

// Main thread, no lock.
uint32_t ParamsCount(const clap_plugin* plugin) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self ? self->ParamsCount() : 0;
}

// Main thread.
bool ParamsGetInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  // The order counts: the index is checked before the method looks up the parameter with it, and a
  // failed check ends the chain with false.
  return self && self->Checks().Index("params.get_info", index, self->ParamsCount()) &&
         self->Checks().NotNull("params.get_info", info, "param_info") &&
         self->ParamsGetInfo(index, info);
}

// Main thread.
bool ParamsGetValue(const clap_plugin* plugin, clap_id id, double* value) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  // Ids equal registry indexes, so an id is range-checked like an index.
  return self && self->Checks().Index("params.get_value", id, self->ParamsCount()) &&
         self->Checks().NotNull("params.get_value", value, "out_value") &&
         self->ParamsGetValue(id, value);
}

// Main thread.
bool ParamsValueToText(const clap_plugin* plugin, clap_id id, double value, char* buffer,
                       uint32_t capacity) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  // Normalized gets the value's address, and the method is then passed the value as that check
  // leaves it.
  return self && self->Checks().Index("params.value_to_text", id, self->ParamsCount()) &&
         self->Checks().NotNull("params.value_to_text", buffer, "out_buffer") &&
         self->Checks().Normalized("params.value_to_text", &value) &&
         self->ParamsValueToText(id, value, buffer, capacity);
}

// Main thread.
bool ParamsTextToValue(const clap_plugin* plugin, clap_id id, const char* text,
                       double* value) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().Index("params.text_to_value", id, self->ParamsCount()) &&
         self->Checks().NotNull("params.text_to_value", text, "param_value_text") &&
         self->Checks().NotNull("params.text_to_value", value, "out_value") &&
         self->ParamsTextToValue(id, text, value);
}

// Audio thread while active, main thread otherwise.
void ParamsFlush(const clap_plugin* plugin, const clap_input_events* in,
                 const clap_output_events* out) noexcept {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->ParamsFlush(in, out);
}

} // namespace

// Filled by position, so the functions must stay in the order of the struct's members.
const clap_plugin_params kClapParams = {ParamsCount,       ParamsGetInfo,     ParamsGetValue,
                                        ParamsValueToText, ParamsTextToValue, ParamsFlush};
