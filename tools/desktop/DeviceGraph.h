#pragma once
// What the program sees of the PipeWire graph: the output devices (Audio/Sink nodes) and their
// ports, the session manager's default sink, the graph's clock settings; and the passive links
// from the sink's output to the chosen device. Main thread throughout.

#include "tools/desktop/MainLoop.h"

#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct OutputDevice {
  uint32_t id = 0;
  std::string name;        // node.name
  std::string description; // node.description, else the name
  int priority = 0;        // priority.session
};

class DeviceGraph {
public:
  // changed runs (once per burst of graph events) when a device, port, default or setting changed.
  DeviceGraph(MainLoop& loop, pw_core* core, std::function<void()> changed);
  ~DeviceGraph();
  DeviceGraph(const DeviceGraph&) = delete;
  DeviceGraph& operator=(const DeviceGraph&) = delete;

  // Every Audio/Sink but those whose node.name is in excluded, by descending priority.
  std::vector<OutputDevice> Devices(const std::vector<std::string>& excluded) const;
  const OutputDevice* FindDevice(const std::string& name) const;
  std::string DefaultSink() const { return mDefaultSink; }
  uint32_t MaxQuantum() const { return mMaxQuantum; }

  // Links the output ports of node from to the device's playback ports, channel by channel; an
  // empty device unlinks. True once the links are asked for (the ports are there).
  bool LinkTo(uint32_t from, const std::string& device, bool passive);
  // How many links end at node's inputs.
  int LinksInto(uint32_t node) const;

private:
  struct Port {
    uint32_t node;
    bool output;
    std::string channel;
  };
  struct Metadata {
    DeviceGraph* graph;
    std::string name;
    pw_proxy* proxy;
    spa_hook listener;
  };
  static void OnGlobal(void* data, uint32_t id, uint32_t permissions, const char* type,
                       uint32_t version, const spa_dict* props);
  static void OnGlobalRemove(void* data, uint32_t id);
  static int OnProperty(void* data, uint32_t subject, const char* key, const char* type,
                        const char* value);
  void Changed();
  void Unlink();
  std::vector<std::pair<uint32_t, std::string>> PortsOf(uint32_t node, bool output) const;

  MainLoop& mLoop;
  pw_core* mCore;
  std::function<void()> mChanged;
  pw_registry* mRegistry = nullptr;
  spa_hook mRegistryListener;
  std::map<uint32_t, OutputDevice> mDevices;
  std::map<uint32_t, Port> mPorts;
  std::map<uint32_t, uint32_t> mLinkInputs; // link to the node it feeds
  std::vector<Metadata*> mMetadata;
  std::string mDefaultSink;
  uint32_t mMaxQuantum = 0;
  int mChangeTimer = 0;
  std::vector<pw_proxy*> mLinks;
  uint32_t mLinkedFrom = SPA_ID_INVALID;
  std::string mLinkedDevice;
  bool mLinkedPassive = false;
};
