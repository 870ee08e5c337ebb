// The module's entry (ClapEntry.cpp) is compiled into the plug-in's shared object, not into the
// binding's library: it offers one plug-in class, which the plug-in supplies through this function.
#pragma once

#include "clap/abi/host.h"

class IClapPlugin;

// Main thread, from the factory's create: a new instance for host, not yet initialised, or null
// when it cannot be made (a construction out of memory may also throw: the factory catches it).
// Defined by the plug-in; nothing of the host may be called.
IClapPlugin* CreateClapPlugin(const clap_host* host);
