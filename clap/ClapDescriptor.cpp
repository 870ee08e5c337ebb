// The one plug-in of this module, shared by every instance and never changed at run time.
#include "clap/ClapExtensions.h"

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO,
                                 nullptr};

} // namespace

const clap_plugin_descriptor kClapDescriptor = {
    CLAP_VERSION_INIT, "com.nordvel.clap.Quillmoor",
    "Quillmoor",       "nordvel",
    nullptr,           nullptr,
    nullptr,           "1.0.0",
    nullptr,           kFeatures,
};
