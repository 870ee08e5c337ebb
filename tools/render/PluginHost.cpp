/*
 * Finds a .clap file, starts one plug-in instance from it and passes settings, states and audio
 * blocks to it. Load must succeed before the other calls, because they use the instance and the
 * extension pointers it stores without checking them; Process further needs a successful Activate.
 * Calls that may make the plug-in ask for its main thread are followed by RunMainThreadCallback,
 * which stands in for a host's event loop. Unload takes everything down in reverse, also after a
 * Load that failed halfway.
 */
#include "tools/render/PluginHost.h"

#include "correction/Numbers.h"
#include "host/ClapModule.h"
#include "host/HostAudio.h"
#include "host/HostEvents.h"
#include "host/HostStreams.h"
#include "product/ParamNames.h"
#include "product/ProductInfo.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Only a cap: the bisection usually ends earlier, when no double is left between its two ends.
// From 20..20000 down to a value near 1000 that takes about 60 halvings.
const int kBisectionSteps = 200;

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A text that the plug-in wrote into a buffer of capacity bytes, cut at the first NUL or at the
// end when it forgot one.
std::string BoundedText(const char* buffer, size_t capacity) {
  return std::string(buffer, strnlen(buffer, capacity));
}

// Looks at port 0 alone, which is the one Process feeds. The 64-bit flag is required because
// Process hands over only double buffers.
bool HasStereoPort(const clap_plugin_audio_ports* ports, const clap_plugin* plugin, bool input) {
  clap_audio_port_info info;
  std::memset(&info, 0, sizeof(info));
  return ports->count(plugin, input) >= 1 && ports->get(plugin, 0, input, &info) &&
         info.channel_count == 2 && (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
}

} // namespace

std::string FindInstalledPlugin() {
  std::vector<std::string> folders;
  if (const char* clapPath = std::getenv("CLAP_PATH")) {
    const std::string list = clapPath;
    size_t pos = 0;
    // Empty entries are skipped: "/a::/b" gives /a and /b. The last entry has no colon after it,
    // so end becomes the list's size and pos then passes it, which ends the loop.
    while (pos <= list.size()) {
      size_t end = list.find(':', pos);
      if (end == std::string::npos)
        end = list.size();
      if (end > pos)
        folders.push_back(list.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  if (const char* home = std::getenv("HOME"))
    folders.push_back(std::string(home) + "/.clap");
  folders.push_back("/usr/lib/clap");
  // The first folder that holds the file wins, so CLAP_PATH goes before the home folder and that
  // before the system's.
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kProductName + ".clap";
    if (IsRegularFile(path))
      return path;
  }
  return std::string();
}

namespace {

// The plug-in finds no host extension: this tool has no parameter display to refresh and reports
// only through its own messages.
HostOptions ToolHostOptions() {
  HostOptions options;
  options.name = "quillmoor-render";
  options.vendor = kProductVendor;
  options.version = kProductVersion;
  options.offerParams = false;
  options.offerLog = false;
  return options;
}

} // namespace

PluginHost::PluginHost() : mHost(ToolHostOptions()) {}

PluginHost::~PluginHost() {
  Unload();
}

// CLAP fixes this order: processing stops before deactivation, deactivation comes before destroy,
// and the entry is closed after its last instance is gone. The null checks let it run when Load
// never got that far.
void PluginHost::Unload() {
  if (mPlugin) {
    if (mProcessing)
      mPlugin->stop_processing(mPlugin);
    if (mActive)
      mPlugin->deactivate(mPlugin);
    mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
  }
  if (mEntry) {
    mEntry->deinit();
    mEntry = nullptr;
  }
}

bool PluginHost::Load(const std::string& path, std::string& error) {
  if (!IsRegularFile(path)) {
    error = "no plug-in file at " + path;
    return false;
  }
  const clap_plugin_factory* factory = LoadClapFactory(path.c_str(), &error);
  if (!factory)
    return false;
  // Stored before the instance is created, so that Unload calls deinit even when a later step of
  // Load fails.
  mEntry = LoadClapEntry(path.c_str());
  mPlugin = CreateStartedPlugin(factory, mHost.Get(), kProductId, path, error);
  if (!mPlugin)
    return false;
  RunMainThreadCallback();
  mParamsExt =
      static_cast<const clap_plugin_params*>(mPlugin->get_extension(mPlugin, CLAP_EXT_PARAMS));
  mStateExt =
      static_cast<const clap_plugin_state*>(mPlugin->get_extension(mPlugin, CLAP_EXT_STATE));
  if (!mParamsExt || !mStateExt) {
    error = path + ": the plug-in lacks the params or state extension";
    return false;
  }
  const clap_plugin_audio_ports* ports = static_cast<const clap_plugin_audio_ports*>(
      mPlugin->get_extension(mPlugin, CLAP_EXT_AUDIO_PORTS));
  if (!ports || !HasStereoPort(ports, mPlugin, true) || !HasStereoPort(ports, mPlugin, false)) {
    error = path + ": the plug-in has no stereo 64-bit main input and output";
    return false;
  }
  const uint32_t count = mParamsExt->count(mPlugin);
  for (uint32_t i = 0; i < count; ++i) {
    clap_param_info info;
    std::memset(&info, 0, sizeof(info));
    if (!mParamsExt->get_info(mPlugin, i, &info)) {
      error = path + ": the plug-in describes no parameter " + std::to_string(i);
      return false;
    }
    ParamNaming naming;
    // A parameter that NameParam does not know gets an empty key, and FindParam skips empty keys
    // so that an empty name cannot match one.
    const bool named = NameParam(int(info.id), &naming);
    mParams.push_back(PluginParam{info.id, BoundedText(info.name, sizeof(info.name)),
                                  named ? naming.key : "",
                                  (info.flags & CLAP_PARAM_IS_STEPPED) != 0, info.max_value});
  }
  return true;
}

// The pointer leads into mParams and stays good as long as that vector does not change.
const PluginParam* PluginHost::FindParam(const std::string& name) const {
  for (const PluginParam& param : mParams)
    if (param.name == name || (!param.key.empty() && param.key == name))
      return &param;
  return nullptr;
}

bool PluginHost::ValueToText(clap_id id, double value, std::string& text) {
  char buffer[CLAP_NAME_SIZE] = {};
  if (!mParamsExt->value_to_text(mPlugin, id, value, buffer, sizeof(buffer)))
    return false;
  text = BoundedText(buffer, sizeof(buffer));
  return true;
}

bool PluginHost::TextToValue(clap_id id, const std::string& text, double& value) {
  return mParamsExt->text_to_value(mPlugin, id, text.c_str(), &value);
}

double PluginHost::Value(clap_id id) {
  double value = 0.0;
  mParamsExt->get_value(mPlugin, id, &value);
  return value;
}

bool PluginHost::PlainRange(const PluginParam& param, double& min, double& max, std::string& unit) {
  std::string low, high;
  if (!ValueToText(param.id, 0.0, low) || !ValueToText(param.id, param.maxValue, high))
    return false;
  // For the text "20 Hz" ReadNumber uses 2 characters and sets min to 20; the next character that
  // is no blank is at 3, so the unit is "Hz". The unit comes from the low end's text alone.
  const size_t used = ReadNumber(low, min);
  if (used == 0 || ReadNumber(high, max) == 0)
    return false;
  const size_t start = low.find_first_not_of(' ', used);
  unit = start == std::string::npos ? std::string() : low.substr(start);
  return true;
}

// Stepped parameters, and those whose texts hold no number, give their host value back unchanged.
// The search relies on text_to_value rising with the plain value. With a linear -12..12 and a
// target of 0.75, middle 0 reads 0.5 and becomes low, middle 6 reads 0.75 and becomes high, and
// the ends then close in on 6.
double PluginHost::PlainValue(const PluginParam& param) {
  const double target = Value(param.id);
  double low = 0.0, high = 0.0;
  std::string unit;
  if (param.stepped || !PlainRange(param, low, high, unit))
    return target;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double middle = low + (high - low) / 2.0;
    // The middle falls on an end once low and high are neighbouring doubles; further steps would
    // change nothing.
    if (middle <= low || middle >= high)
      break;
    double value = 0.0;
    // 17 significant digits carry a double through text without loss, so the plug-in converts
    // exactly this middle.
    TextToValue(param.id, FormatNumber("%.17g", middle), value);
    (value < target ? low : high) = middle;
  }
  return low + (high - low) / 2.0;
}

// All values go in one flush at time 0, in the order given. What the plug-in sends back is
// dropped.
void PluginHost::SetValues(const std::vector<ParamValue>& values) {
  InputEvents events;
  for (const ParamValue& v : values)
    events.Add(ParamValueEvent(0, v.id, v.value));
  OutputEvents ignored;
  mParamsExt->flush(mPlugin, events.Get(), ignored.Get());
  RunMainThreadCallback();
}

bool PluginHost::LoadState(const std::vector<uint8_t>& bytes) {
  InputStream stream(bytes);
  const bool loaded = mStateExt->load(mPlugin, stream.Get());
  RunMainThreadCallback();
  return loaded;
}

bool PluginHost::SaveState(std::vector<uint8_t>& bytes) {
  OutputStream stream;
  const bool saved = mStateExt->save(mPlugin, stream.Get());
  bytes = std::move(stream.bytes);
  return saved;
}

bool PluginHost::Activate(double sampleRate, uint32_t maxFrames) {
  if (!mPlugin->activate(mPlugin, sampleRate, 1, maxFrames))
    return false;
  // Set before start_processing, so that a plug-in that activates but refuses to process is still
  // deactivated by Unload.
  mActive = true;
  mMaxFrames = maxFrames;
  mProcessing = mPlugin->start_processing(mPlugin);
  return mProcessing;
}

void PluginHost::Reset() {
  if (mActive)
    mPlugin->reset(mPlugin);
}

bool PluginHost::Process(double* const in[2], double* const out[2], uint32_t frames) {
  // A block longer than the maxFrames promised to activate would break CLAP's contract, so it is
  // refused before the plug-in sees it.
  if (!mProcessing || frames > mMaxFrames)
    return false;
  clap_audio_buffer input = {nullptr, const_cast<double**>(in), 2, 0, 0};
  clap_audio_buffer output = {nullptr, const_cast<double**>(out), 2, 0, 0};
  const InputEvents none;
  OutputEvents ignored;
  clap_process process = MakeProcess(frames, &input, &output, none, ignored);
  // The position counts on from block to block, 0, 1024, 2048 for blocks of 1024, and Reset does
  // not set it back.
  process.steady_time = mSteadyTime;
  mSteadyTime += frames;
  const clap_process_status status = mPlugin->process(mPlugin, &process);
  RunMainThreadCallback();
  return status != CLAP_PROCESS_ERROR;
}

// The tool has one thread: a callback the plug-in asked for runs once the call that asked returns.
void PluginHost::RunMainThreadCallback() {
  if (mHost.requestCallbackCount == mCallbacksRun)
    return;
  // Noted before the call, so that a request made inside on_main_thread counts as new and is
  // served after the next call. Several requests made before this point share one callback.
  mCallbacksRun = mHost.requestCallbackCount;
  mPlugin->on_main_thread(mPlugin);
}
