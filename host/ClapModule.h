#pragma once
// Finding a plug-in module's entry and factory, as a host does: dlopen, clap_entry, init.

#include "clap/abi/clap.h"

#include <string>

// The compatible entry of the shared object at path, opened once per process and never closed
// (unloading would cost the sanitizers their symbols, and a module may leave work behind). Null
// when it cannot load, with the reason in error, or on stderr when error is null.
const clap_plugin_entry* LoadClapEntry(const char* path, std::string* error = nullptr);
// The factory through entry init and get_factory("clap.plugin-factory"); null when refused, with
// the reason as above.
const clap_plugin_factory* LoadClapFactory(const char* path, std::string* error = nullptr);
// An instance of the plug-in id from factory, created for host and initialised; null when
// refused, with the reason in error (naming path).
const clap_plugin* CreateStartedPlugin(const clap_plugin_factory* factory, const clap_host* host,
                                       const char* id, const std::string& path, std::string& error);
