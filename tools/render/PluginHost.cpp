#include "tools/render/PluginHost.h"

#include "plugin/correction/Numbers.h"
#include "product/ProductInfo.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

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

bool HasStereoPort(const clap_plugin_audio_ports* ports, const clap_plugin* plugin, bool input) {
  clap_audio_port_info info;
  std::memset(&info, 0, sizeof(info));
  return ports->count(plugin, input) >= 1 && ports->get(plugin, 0, input, &info) &&
         info.channel_count == 2 && (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
}

// Input events of one flush: value events only, all at time 0.
struct ValueEvents {
  std::vector<clap_event_param_value> events;

  // Main thread: the plug-in reads the list during flush.
  static uint32_t Size(const clap_input_events* list) {
    return static_cast<uint32_t>(static_cast<const ValueEvents*>(list->ctx)->events.size());
  }
  // Main thread: the plug-in reads the list during flush.
  static const clap_event_header* Get(const clap_input_events* list, uint32_t index) {
    const ValueEvents* self = static_cast<const ValueEvents*>(list->ctx);
    return index < self->events.size() ? &self->events[index].header : nullptr;
  }
};

// Audio or main thread: the plug-in's outgoing events; this host has no use for them.
bool DropEvent(const clap_output_events*, const clap_event_header*) {
  return true;
}

const clap_output_events kNoOutput = {nullptr, DropEvent};

struct ByteStream {
  std::vector<uint8_t>* bytes;
  size_t readPos;

  // Main thread, during state load.
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size) {
    ByteStream* self = static_cast<ByteStream*>(stream->ctx);
    const uint64_t left = self->bytes->size() - self->readPos;
    const uint64_t n = size < left ? size : left;
    if (n)
      std::memcpy(buffer, self->bytes->data() + self->readPos, n);
    self->readPos += n;
    return static_cast<int64_t>(n);
  }
  // Main thread, during state save.
  static int64_t Write(const clap_ostream* stream, const void* buffer, uint64_t size) {
    ByteStream* self = static_cast<ByteStream*>(stream->ctx);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes->insert(self->bytes->end(), bytes, bytes + size);
    return static_cast<int64_t>(size);
  }
};

} // namespace

std::string FindInstalledPlugin() {
  std::vector<std::string> folders;
  if (const char* clapPath = std::getenv("CLAP_PATH")) {
    const std::string list = clapPath;
    size_t pos = 0;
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
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kProductName + ".clap";
    if (IsRegularFile(path))
      return path;
  }
  return std::string();
}

PluginHost::PluginHost() {
  mHost.clap_version = CLAP_VERSION;
  mHost.host_data = this;
  mHost.name = "quillmoor-render";
  mHost.vendor = kProductVendor;
  mHost.url = "";
  mHost.version = kProductVersion;
  mHost.get_extension = GetExtension;
  mHost.request_restart = RequestNothing;
  mHost.request_process = RequestNothing;
  mHost.request_callback = RequestCallback;
}

PluginHost::~PluginHost() {
  Unload();
}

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
  if (mLibrary) {
    dlclose(mLibrary);
    mLibrary = nullptr;
  }
}

bool PluginHost::Load(const std::string& path, std::string& error) {
  if (!IsRegularFile(path)) {
    error = "no plug-in file at " + path;
    return false;
  }
  // A name without a slash would make dlopen search the library path instead of opening it.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  mLibrary = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary) {
    error = "cannot load " + path + ": " + dlerror();
    return false;
  }
  mEntry = static_cast<const clap_plugin_entry*>(dlsym(mLibrary, "clap_entry"));
  if (!mEntry || !clap_version_is_compatible(mEntry->clap_version)) {
    mEntry = nullptr;
    error = path + " is not a CLAP plug-in (no compatible clap_entry)";
    return false;
  }
  if (!mEntry->init(file.c_str())) {
    mEntry = nullptr;
    error = path + ": the plug-in's entry refused to initialise";
    return false;
  }
  const clap_plugin_factory* factory =
      static_cast<const clap_plugin_factory*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  mPlugin = factory ? factory->create_plugin(factory, &mHost, kProductId) : nullptr;
  if (!mPlugin || !mPlugin->init(mPlugin)) {
    error = path + " offers no " + kProductId + " that starts";
    if (mPlugin)
      mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
    return false;
  }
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
    mParams.push_back(PluginParam{info.id, BoundedText(info.name, sizeof(info.name)),
                                  (info.flags & CLAP_PARAM_IS_STEPPED) != 0, info.max_value});
  }
  return true;
}

const PluginParam* PluginHost::FindParam(const std::string& name) const {
  for (const PluginParam& param : mParams)
    if (param.name == name)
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
  const size_t used = ReadNumber(low, min);
  if (used == 0 || ReadNumber(high, max) == 0)
    return false;
  const size_t start = low.find_first_not_of(' ', used);
  unit = start == std::string::npos ? std::string() : low.substr(start);
  return true;
}

double PluginHost::PlainValue(const PluginParam& param) {
  const double target = Value(param.id);
  double low = 0.0, high = 0.0;
  std::string unit;
  if (param.stepped || !PlainRange(param, low, high, unit))
    return target;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double middle = low + (high - low) / 2.0;
    if (middle <= low || middle >= high)
      break;
    double value = 0.0;
    TextToValue(param.id, FormatNumber("%.17g", middle), value);
    (value < target ? low : high) = middle;
  }
  return low + (high - low) / 2.0;
}

void PluginHost::SetValues(const std::vector<ParamValue>& values) {
  ValueEvents list;
  for (const ParamValue& v : values) {
    clap_event_param_value event;
    std::memset(&event, 0, sizeof(event));
    event.header.size = sizeof(event);
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.param_id = v.id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = v.value;
    list.events.push_back(event);
  }
  const clap_input_events in = {&list, ValueEvents::Size, ValueEvents::Get};
  mParamsExt->flush(mPlugin, &in, &kNoOutput);
  RunMainThreadCallback();
}

bool PluginHost::LoadState(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> copy = bytes;
  ByteStream source{&copy, 0};
  const clap_istream stream = {&source, ByteStream::Read};
  const bool loaded = mStateExt->load(mPlugin, &stream);
  RunMainThreadCallback();
  return loaded;
}

bool PluginHost::SaveState(std::vector<uint8_t>& bytes) {
  bytes.clear();
  ByteStream sink{&bytes, 0};
  const clap_ostream stream = {&sink, ByteStream::Write};
  return mStateExt->save(mPlugin, &stream);
}

bool PluginHost::Activate(double sampleRate, uint32_t maxFrames) {
  if (!mPlugin->activate(mPlugin, sampleRate, 1, maxFrames))
    return false;
  mActive = true;
  mMaxFrames = maxFrames;
  mProcessing = mPlugin->start_processing(mPlugin);
  return mProcessing;
}

bool PluginHost::Process(double* const in[2], double* const out[2], uint32_t frames) {
  if (!mProcessing || frames > mMaxFrames)
    return false;
  clap_audio_buffer input = {nullptr, const_cast<double**>(in), 2, 0, 0};
  clap_audio_buffer output = {nullptr, const_cast<double**>(out), 2, 0, 0};
  const ValueEvents none;
  const clap_input_events noEvents = {const_cast<ValueEvents*>(&none), ValueEvents::Size,
                                      ValueEvents::Get};
  clap_process process;
  std::memset(&process, 0, sizeof(process));
  process.steady_time = mSteadyTime;
  process.frames_count = frames;
  process.audio_inputs = &input;
  process.audio_outputs = &output;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = &noEvents;
  process.out_events = &kNoOutput;
  mSteadyTime += frames;
  const clap_process_status status = mPlugin->process(mPlugin, &process);
  RunMainThreadCallback();
  return status != CLAP_PROCESS_ERROR;
}

void PluginHost::RunMainThreadCallback() {
  if (!mCallbackRequested)
    return;
  mCallbackRequested = false;
  mPlugin->on_main_thread(mPlugin);
}

// Any thread; the tool has only its own, so the callback runs once the current call returns.
void PluginHost::RequestCallback(const clap_host* host) {
  static_cast<PluginHost*>(host->host_data)->mCallbackRequested = true;
}

// Any thread: this host offers no extension.
const void* PluginHost::GetExtension(const clap_host*, const char*) {
  return nullptr;
}

// Any thread: nothing to restart or to schedule, the tool processes without pause.
void PluginHost::RequestNothing(const clap_host*) {}
