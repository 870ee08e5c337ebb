/*
 * Takes a CLAP shared object from its path to an initialised plug-in instance. LoadClapFactory
 * gets the entry through LoadClapEntry, which keeps the outcome of each path for the whole
 * process, and its factory is then handed to CreateStartedPlugin.
 */
#include "host/ClapModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

struct Module {
  const clap_plugin_entry* entry; // null when the module cannot serve
  std::string error;              // why not
};

Module Open(const std::string& path) {
  // A name without a slash would make dlopen search the library path instead of opening it.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes an unresolved symbol fail here, with a reason from dlerror, and not in a later
  // call; RTLD_LOCAL keeps one module's symbols from resolving another's.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return {nullptr, "cannot load " + path + ": " + dlerror()};
  const auto* entry = static_cast<const clap_plugin_entry*>(dlsym(library, "clap_entry"));
  if (!entry || !clap_version_is_compatible(entry->clap_version))
    return {nullptr, path + " is not a CLAP plug-in (no compatible clap_entry)"};
  return {entry, std::string()};
}

// Returning nullptr_t lets callers with different pointer types report and return in one
// statement.
std::nullptr_t Fail(const std::string& reason, std::string* error) {
  if (error)
    *error = reason;
  else
    std::fprintf(stderr, "%s\n", reason.c_str());
  return nullptr;
}

} // namespace

const clap_plugin_entry* LoadClapEntry(const char* path, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, Module> modules;
  // Held while the module opens, so two threads asking for one path cannot both open it.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = modules.find(path);
  // Failures are kept as well: asking again for a path that failed repeats the first reason
  // without another try. The key is the path as spelled, so "a.clap" and "./a.clap" get separate
  // entries.
  if (found == modules.end())
    found = modules.emplace(path, Open(path)).first;
  const Module& module = found->second;
  return module.entry ? module.entry : Fail(module.error, error);
}

const clap_plugin_factory* LoadClapFactory(const char* path, std::string* error) {
  const clap_plugin_entry* entry = LoadClapEntry(path, error);
  if (!entry)
    return nullptr;
  if (!entry->init(path))
    return Fail(std::string(path) + ": the plug-in's entry refused to initialise", error);
  const void* factory = entry->get_factory(CLAP_PLUGIN_FACTORY_ID);
  if (!factory) {
    // Balances the init that succeeded above; on success the entry stays initialised for the
    // factory's user.
    entry->deinit();
    return Fail(std::string(path) + ": the plug-in offers no plug-in factory", error);
  }
  return static_cast<const clap_plugin_factory*>(factory);
}

const clap_plugin* CreateStartedPlugin(const clap_plugin_factory* factory, const clap_host* host,
                                       const char* id, const std::string& path,
                                       std::string& error) {
  const clap_plugin* plugin = factory->create_plugin(factory, host, id);
  if (plugin && plugin->init(plugin))
    return plugin;
  error = path + " offers no " + id + " that starts";
  // An instance whose init failed still has to be destroyed; when create_plugin gave null there is
  // nothing to release.
  if (plugin)
    plugin->destroy(plugin);
  return nullptr;
}
