// What a host hears from the plug-in's editor: the events of one "clap.params" flush on the main
// thread, as text ("begin 3", "value 3 0.25", "end 3"), for tests to compare.
#pragma once

#include "clap/abi/clap.h"

#include <string>
#include <vector>

// Empty when the plug-in offers no "clap.params".
std::vector<std::string> FlushParamEvents(const clap_plugin* plugin);
