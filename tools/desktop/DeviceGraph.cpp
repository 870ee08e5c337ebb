/*
 * Mirrors the PipeWire registry in maps keyed by global id and links a node's outputs to a chosen
 * device. The registry listener fills and empties the maps, and bound metadata objects supply the
 * default sink and the largest quantum. A new link is reported to the owner at once, other changes
 * go through Changed() and are reported 20 ms later. LinkTo() works from the recorded devices and
 * ports, so it can succeed only after both have been announced. The link proxies belong to this
 * object and go with it.
 */
#include "tools/desktop/DeviceGraph.h"

#include <pipewire/extensions/metadata.h>
#include <spa/utils/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string Property(const spa_dict* props, const char* key) {
  const char* value = props ? spa_dict_lookup(props, key) : nullptr;
  return value ? value : "";
}

// The "name" of a metadata value such as {"name":"alsa_output.usb-..."}.
std::string JsonName(const char* value) {
  if (!value)
    return "";
  spa_json outer, object;
  spa_json_init(&outer, value, std::strlen(value));
  if (spa_json_enter_object(&outer, &object) <= 0)
    return "";
  char key[64];
  while (spa_json_get_string(&object, key, sizeof key) > 0) {
    char text[1024];
    if (!std::strcmp(key, "name")) {
      if (spa_json_get_string(&object, text, sizeof text) > 0)
        return text;
      return "";
    }
    // A key other than "name" must have its value consumed, or the loop would take that value for
    // the next key. With {"a":1,"name":"x"} the 1 is skipped here and the next round finds "name".
    const char* skipped;
    if (spa_json_next(&object, &skipped) <= 0)
      return "";
  }
  return "";
}

} // namespace

DeviceGraph::DeviceGraph(MainLoop& loop, pw_core* core, std::function<void()> changed)
    : mLoop(loop), mCore(core), mChanged(std::move(changed)) {
  static const pw_registry_events events = {PW_VERSION_REGISTRY_EVENTS, OnGlobal, OnGlobalRemove};
  mRegistry = pw_core_get_registry(mCore, PW_VERSION_REGISTRY, 0);
  std::memset(&mRegistryListener, 0, sizeof mRegistryListener);
  pw_registry_add_listener(mRegistry, &mRegistryListener, &events, this);
}

DeviceGraph::~DeviceGraph() {
  Unlink();
  if (mChangeTimer)
    mLoop.Remove(mChangeTimer);
  for (Metadata* metadata : mMetadata) {
    spa_hook_remove(&metadata->listener);
    pw_proxy_destroy(metadata->proxy);
    delete metadata;
  }
  spa_hook_remove(&mRegistryListener);
  pw_proxy_destroy(reinterpret_cast<pw_proxy*>(mRegistry));
}

// Main thread: many events come in bursts, the owner hears of them once, a moment later.
void DeviceGraph::Changed() {
  // The first event of a burst arms the timer and later ones do not extend it: events at 0, 5 and
  // 15 ms give one call at about 20 ms.
  if (!mChangeTimer)
    mChangeTimer = mLoop.AddTimer(20, 0, [this] {
      mLoop.Remove(mChangeTimer);
      // Cleared before the owner is told, so that changes caused by its reaction can arm a new
      // timer.
      mChangeTimer = 0;
      if (mChanged)
        mChanged();
    });
}

void DeviceGraph::OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                           const spa_dict* props) {
  DeviceGraph* self = static_cast<DeviceGraph*>(data);
  if (!std::strcmp(type, PW_TYPE_INTERFACE_Node)) {
    if (Property(props, PW_KEY_MEDIA_CLASS) != "Audio/Sink")
      return;
    OutputDevice device;
    device.id = id;
    device.name = Property(props, PW_KEY_NODE_NAME);
    device.description = Property(props, PW_KEY_NODE_DESCRIPTION);
    if (device.description.empty())
      device.description = device.name;
    device.priority = std::atoi(Property(props, PW_KEY_PRIORITY_SESSION).c_str());
    self->mDevices[id] = device;
    self->Changed();
  } else if (!std::strcmp(type, PW_TYPE_INTERFACE_Port)) {
    const std::string node = Property(props, PW_KEY_NODE_ID);
    if (node.empty())
      return;
    Port port;
    port.node = uint32_t(std::strtoul(node.c_str(), nullptr, 10));
    port.output = Property(props, PW_KEY_PORT_DIRECTION) == "out";
    port.channel = Property(props, PW_KEY_AUDIO_CHANNEL);
    // Monitor ports are outputs too; the device's playback ports are its only inputs.
    self->mPorts[id] = port;
    self->Changed();
  } else if (!std::strcmp(type, PW_TYPE_INTERFACE_Link)) {
    const std::string input = Property(props, PW_KEY_LINK_INPUT_NODE);
    if (input.empty())
      return;
    self->mLinkInputs[id] = uint32_t(std::strtoul(input.c_str(), nullptr, 10));
    // At once: while the sink's links to the device stay passive, what starts playing is lost.
    if (self->mChanged)
      self->mChanged();
  } else if (!std::strcmp(type, PW_TYPE_INTERFACE_Metadata)) {
    const std::string name = Property(props, PW_KEY_METADATA_NAME);
    if (name != "default" && name != "settings")
      return;
    // On the heap because its address is the listener's data and it holds the hook, so it must not
    // move when mMetadata grows. The destructor frees it.
    Metadata* metadata = new Metadata{self, name, nullptr, {}};
    metadata->proxy = static_cast<pw_proxy*>(
        pw_registry_bind(self->mRegistry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    if (!metadata->proxy) {
      delete metadata;
      return;
    }
    static const pw_metadata_events events = {PW_VERSION_METADATA_EVENTS, OnProperty};
    std::memset(&metadata->listener, 0, sizeof metadata->listener);
    pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(metadata->proxy), &metadata->listener,
                             &events, metadata);
    self->mMetadata.push_back(metadata);
  }
}

void DeviceGraph::OnGlobalRemove(void* data, uint32_t id) {
  DeviceGraph* self = static_cast<DeviceGraph*>(data);
  // A global id belongs to one object at a time, so the first map that has it ends the search. Ids
  // of kinds not recorded here change nothing.
  if (self->mDevices.erase(id) || self->mPorts.erase(id) || self->mLinkInputs.erase(id))
    self->Changed();
}

int DeviceGraph::OnProperty(void* data, uint32_t subject, const char* key, const char*,
                            const char* value) {
  Metadata* metadata = static_cast<Metadata*>(data);
  DeviceGraph* self = metadata->graph;
  if (subject != PW_ID_CORE)
    return 0;
  // A null key means that all properties of the subject were cleared, so the default is forgotten
  // too.
  if (metadata->name == "default" && (!key || !std::strcmp(key, "default.audio.sink"))) {
    self->mDefaultSink = key ? JsonName(value) : "";
    self->Changed();
  } else if (metadata->name == "settings" && key && !std::strcmp(key, "clock.max-quantum")) {
    self->mMaxQuantum = value ? uint32_t(std::strtoul(value, nullptr, 10)) : 0;
    self->Changed();
  }
  return 0;
}

std::vector<OutputDevice> DeviceGraph::Devices(const std::vector<std::string>& excluded) const {
  std::vector<OutputDevice> devices;
  for (const auto& entry : mDevices)
    if (std::find(excluded.begin(), excluded.end(), entry.second.name) == excluded.end())
      devices.push_back(entry.second);
  // Stable, so equal priorities stay in the map's order of ascending id: ids 40, 52 and 61 with
  // priorities 1000, 1009 and 1000 come out as 52, 40, 61.
  std::stable_sort(
      devices.begin(), devices.end(),
      [](const OutputDevice& a, const OutputDevice& b) { return a.priority > b.priority; });
  return devices;
}

// Names are not keys: if two nodes share one, the lower id wins. The pointer leads into mDevices
// and dangles once that device is removed, so it is not for keeping.
const OutputDevice* DeviceGraph::FindDevice(const std::string& name) const {
  for (const auto& entry : mDevices)
    if (entry.second.name == name)
      return &entry.second;
  return nullptr;
}

std::vector<std::pair<uint32_t, std::string>> DeviceGraph::PortsOf(uint32_t node,
                                                                   bool output) const {
  std::vector<std::pair<uint32_t, std::string>> ports;
  for (const auto& entry : mPorts)
    if (entry.second.node == node && entry.second.output == output)
      ports.emplace_back(entry.first, entry.second.channel);
  return ports;
}

void DeviceGraph::Unlink() {
  for (pw_proxy* link : mLinks)
    pw_proxy_destroy(link);
  mLinks.clear();
  mLinkedFrom = SPA_ID_INVALID;
  mLinkedDevice.clear();
}

int DeviceGraph::LinksInto(uint32_t node) const {
  return int(std::count_if(mLinkInputs.begin(), mLinkInputs.end(),
                           [node](const auto& link) { return link.second == node; }));
}

bool DeviceGraph::LinkTo(uint32_t from, const std::string& device, bool passive) {
  const OutputDevice* target = device.empty() ? nullptr : FindDevice(device);
  // The same request with links in hand returns early, because relinking would interrupt the
  // sound.
  if (target && from == mLinkedFrom && device == mLinkedDevice && passive == mLinkedPassive &&
      !mLinks.empty())
    return true;
  Unlink();
  if (!target || from == SPA_ID_INVALID)
    return false;
  const auto outputs = PortsOf(from, true);
  const auto inputs = PortsOf(target->id, false);
  // Ports are announced separately from their node and may come later. Their arrival runs
  // Changed(), which gives the owner a chance to call again.
  if (outputs.empty() || inputs.empty())
    return false;
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Channel to channel; a device with other channels takes them in order.
    auto input = std::find_if(inputs.begin(), inputs.end(), [&](const auto& port) {
      // Unnamed channels must not match each other, or every such output would land on the first
      // unnamed input.
      return !port.second.empty() && port.second == outputs[i].second;
    });
    // The index is capped at the last input: FL and FR into a single MONO port give min(0, 0) and
    // min(1, 0), so both feed that one port.
    if (input == inputs.end())
      input = inputs.begin() + std::min(i, inputs.size() - 1);
    pw_properties* props = pw_properties_new(PW_KEY_LINK_PASSIVE, passive ? "true" : "false",
                                             PW_KEY_OBJECT_LINGER, "false", nullptr);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", from);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", outputs[i].first);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", target->id);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", input->first);
    // The request is asynchronous: a proxy in hand means the link was asked for, not that sound
    // flows yet.
    auto link = static_cast<pw_proxy*>(pw_core_create_object(
        mCore, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    pw_properties_free(props);
    if (link)
      mLinks.push_back(link);
  }
  mLinkedFrom = from;
  mLinkedDevice = device;
  mLinkedPassive = passive;
  return !mLinks.empty();
}
