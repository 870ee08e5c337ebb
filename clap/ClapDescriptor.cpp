// The one plug-in of this module, shared by every instance and never changed at run time.
#include "clap/ClapExtensions.h"
#include "product/ProductInfo.h"

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO,
                                 CLAP_PLUGIN_FEATURE_EQUALIZER, nullptr};

} // namespace

const clap_plugin_descriptor kClapDescriptor = {
    CLAP_VERSION_INIT, // clap_version
    kProductId,        // id
    kProductName,      // name
    kProductVendor,    // vendor
    nullptr,           // url
    nullptr,           // manual_url
    nullptr,           // support_url
    kProductVersion,   // version
    nullptr,           // description
    kFeatures,         // features
};
