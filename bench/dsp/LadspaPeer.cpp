/*
 * Loads an equaliser plug-in from a shared library at run time and runs it on buffers that the
 * object itself owns. FindLibrary gives a path, Open picks the plug-in by the end of its label,
 * ties every port to a buffer or a control value and activates it, and Run then processes what the
 * caller wrote into the inputs. Run needs an Open that returned true. The plug-in keeps pointers
 * into the vectors filled by Open, so these must not be resized while the instance lives.
 */
#include "bench/dsp/LadspaPeer.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <glob.h>
#include <ladspa.h>

namespace {

const char* const kLibraryPattern = "/usr/lib/ladspa/lsp-plugins-ladspa*.so";
const char* const kLabelSuffix = "para_equalizer_x16_stereo";
// Values of its "Filter type" and "Filter mode" ports: 1 is the bell, 6 the APO mode, whose bell
// is the same cookbook biquad as ours (the log prints how far its output is from the reference).
constexpr float kBellType = 1.0f;
constexpr float kApoMode = 6.0f;

// The LADSPA default of a control port, from its range hint.
float DefaultValue(const LADSPA_PortRangeHint& hint, double rate) {
  const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
  float low = hint.LowerBound, high = hint.UpperBound;
  // Such bounds are fractions of the sample rate: an upper bound of 0.5 at 48000 becomes 24000.
  if (LADSPA_IS_HINT_SAMPLE_RATE(d))
    low *= static_cast<float>(rate), high *= static_cast<float>(rate);
  const auto between = [&](float share) {
    // A logarithmic range is interpolated in its logarithm, so the middle of 20 to 20000 is about
    // 632, not 10010. A lower bound of zero or less has no logarithm and falls through to the
    // linear form.
    if (LADSPA_IS_HINT_LOGARITHMIC(d) && low > 0.0f)
      return std::exp(std::log(low) * (1.0f - share) + std::log(high) * share);
    return low * (1.0f - share) + high * share;
  };
  switch (d & LADSPA_HINT_DEFAULT_MASK) {
  case LADSPA_HINT_DEFAULT_MINIMUM:
    return low;
  case LADSPA_HINT_DEFAULT_LOW:
    return between(0.25f);
  case LADSPA_HINT_DEFAULT_MIDDLE:
    return between(0.5f);
  case LADSPA_HINT_DEFAULT_HIGH:
    return between(0.75f);
  case LADSPA_HINT_DEFAULT_MAXIMUM:
    return high;
  case LADSPA_HINT_DEFAULT_1:
    return 1.0f;
  case LADSPA_HINT_DEFAULT_100:
    return 100.0f;
  case LADSPA_HINT_DEFAULT_440:
    return 440.0f;
  default:
    return 0.0f;
  }
}

const LADSPA_Descriptor* Descriptor(const void* descriptor) {
  return static_cast<const LADSPA_Descriptor*>(descriptor);
}

} // namespace

std::string LadspaPeer::FindLibrary() {
  glob_t found;
  std::string path;
  // With no flags glob sorts its matches, so the first by name is taken when several fit.
  if (glob(kLibraryPattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    path = found.gl_pathv[0];
  globfree(&found);
  return path;
}

// The instance goes before the library, because the functions that end it live in the library's
// code. A failed Open may leave either pointer null.
LadspaPeer::~LadspaPeer() {
  const LADSPA_Descriptor* d = Descriptor(mDescriptor);
  if (mInstance) {
    if (d->deactivate)
      d->deactivate(mInstance);
    d->cleanup(mInstance);
  }
  if (mLibrary)
    dlclose(mLibrary);
}

bool LadspaPeer::Open(const std::string& library, double rate, const std::vector<PeerBand>& bands,
                      unsigned long maxFrames) {
  mLibrary = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary) {
    mError = dlerror();
    return false;
  }
  const auto entry =
      reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(mLibrary, "ladspa_descriptor"));
  const LADSPA_Descriptor* d = nullptr;
  // A missing entry symbol and an index past the last plug-in both leave d null, so one check
  // after the loop covers both.
  for (unsigned long i = 0; entry && (d = entry(i)); ++i) {
    const size_t length = std::strlen(d->Label), suffix = std::strlen(kLabelSuffix);
    if (length >= suffix && std::strcmp(d->Label + length - suffix, kLabelSuffix) == 0)
      break;
  }
  if (!d) {
    mError = std::string("no plug-in labelled *") + kLabelSuffix + " in " + library;
    return false;
  }
  mDescriptor = d;
  mInstance = d->instantiate(d, static_cast<unsigned long>(rate));
  if (!mInstance) {
    mError = "instantiate refused";
    return false;
  }
  mSettings = std::string(d->Name) + " (" + d->Label + ")\n";
  mIn1.assign(maxFrames, 0.0f), mIn2.assign(maxFrames, 0.0f);
  mOut1.assign(maxFrames, 0.0f), mOut2.assign(maxFrames, 0.0f);
  // Sized once, before any port is connected: growing it later would move the values the plug-in
  // points at.
  mControls.assign(d->PortCount, 0.0f);
  int found = 0;
  for (unsigned long p = 0; p < d->PortCount; ++p) {
    const std::string name = d->PortNames[p];
    float* port = &mControls[p];
    if (name == "Input L")
      port = mIn1.data(), ++found;
    else if (name == "Input R")
      port = mIn2.data(), ++found;
    else if (name == "Output L")
      port = mOut1.data(), ++found;
    else if (name == "Output R")
      port = mOut2.data(), ++found;
    else
      *port = DefaultValue(d->PortRangeHints[p], rate);
    // A band's port has its default by now, and a matching name overwrites it. Gain is passed as a
    // linear factor, so -3 dB becomes about 0.708.
    for (size_t k = 0; k < bands.size(); ++k) {
      const std::string n = std::to_string(k);
      const PeerBand& b = bands[k];
      const struct {
        std::string name;
        float value;
      } settings[] = {
          {"Filter type " + n, kBellType},
          {"Filter mode " + n, kApoMode},
          {"Frequency " + n + " (Hz)", static_cast<float>(b.frequency)},
          {"Gain " + n + " (G)", static_cast<float>(std::pow(10.0, b.gainDb / 20.0))},
          {"Quality factor " + n, static_cast<float>(b.Q)},
      };
      for (const auto& s : settings) {
        if (name == s.name) {
          *port = s.value, ++found;
          mSettings += "  port " + std::to_string(p) + " \"" + name +
                       "\" = " + std::to_string(s.value) + "\n";
        }
      }
    }
    d->connect_port(mInstance, p, port);
  }
  // Four audio ports and five settings per band must have matched, 64 for twelve bands.
  if (found != 4 + 5 * static_cast<int>(bands.size())) {
    mError = "ports not found by name: the plug-in's port names changed";
    return false;
  }
  if (d->activate)
    d->activate(mInstance);
  return true;
}

// n must not exceed the maxFrames given to Open, which is the length of the buffers.
void LadspaPeer::Run(unsigned long n) {
  Descriptor(mDescriptor)->run(mInstance, n);
}
