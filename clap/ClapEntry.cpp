// The exported entry and the factory: constant data and four small functions.
#include "clap/ClapEntry.h"
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

#include <cstring>

// ---- clap_plugin_factory ----

namespace {

// Any thread.
uint32_t FactoryGetPluginCount(const clap_plugin_factory*) noexcept {
  return 1;
}

// Any thread.
const clap_plugin_descriptor* FactoryGetPluginDescriptor(const clap_plugin_factory*,
                                                         uint32_t index) noexcept {
  return index == 0 ? &kClapDescriptor : nullptr;
}

// Main thread. The new instance is not initialised; nothing of the host is called.
const clap_plugin* FactoryCreatePlugin(const clap_plugin_factory*, const clap_host* host,
                                       const char* pluginId) noexcept {
  if (!host || !clap_version_is_compatible(host->clap_version))
    return nullptr;
  if (!pluginId || std::strcmp(pluginId, kClapDescriptor.id) != 0)
    return nullptr;
  // The constructors allocate with new: a failure ends here as a refusal, never unwinds into the
  // host. What was built by then is released on the way out.
  IClapPlugin* plugin = nullptr;
  try {
    plugin = CreateClapPlugin(host);
    if (plugin)
      plugin->EnsureDefaultPreset();
  } catch (...) {
    delete plugin;
    return nullptr;
  }
  return plugin ? plugin->GetClapPlugin() : nullptr;
}

const clap_plugin_factory kFactory = {FactoryGetPluginCount, FactoryGetPluginDescriptor,
                                      FactoryCreatePlugin};

// ---- clap_plugin_entry ----

// Main thread. Nothing to set up: the bundle path is not needed.
bool EntryInit(const char*) noexcept {
  return true;
}

// Main thread.
void EntryDeinit() noexcept {}

// Any thread.
const void* EntryGetFactory(const char* factoryId) noexcept {
  if (factoryId && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
    return &kFactory;
  return nullptr;
}

} // namespace

CLAP_EXPORT const clap_plugin_entry clap_entry = {CLAP_VERSION_INIT, EntryInit, EntryDeinit,
                                                  EntryGetFactory};
