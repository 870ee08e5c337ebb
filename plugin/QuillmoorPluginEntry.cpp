// The plug-in class that the module's entry offers.
#include "clap/ClapEntry.h"
#include "plugin/QuillmoorPlugin.h"

#include <new>

// Main thread, from the factory's create.
IClapPlugin* CreateClapPlugin(const clap_host* host) {
  return new (std::nothrow) QuillmoorPlugin(host);
}
