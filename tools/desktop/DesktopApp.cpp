#include "tools/desktop/DesktopApp.h"

#include "tools/desktop/DeviceStates.h"
#include "tools/render/PluginHost.h"

#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const char kOwnSink[] = "quillmoor";
// A change is written this long after the last one of a burst (a knob drag is many changes).
const uint32_t kSaveDelayMs = 300;
// Changes the plug-in does not announce are found by comparing the state this often.
const uint32_t kSaveCheckMs = 1000;

std::string Describe(const OutputDevice* device, const std::string& name) {
  return device ? device->description : name;
}

DesktopApp* gRunningApp = nullptr;

} // namespace

DesktopApp::DesktopApp(const DesktopOptions& options) : mOptions(options) {
  std::memset(&mCoreListener, 0, sizeof mCoreListener);
}

DesktopApp::~DesktopApp() {
  mWindow.reset();
  mSink.reset();
  mGraph.reset();
  mControl.reset();
  mPlugin.reset();
  if (mCore) {
    spa_hook_remove(&mCoreListener);
    pw_core_disconnect(mCore);
  }
  if (mContext)
    pw_context_destroy(mContext);
}

void DesktopApp::Report(const std::string& line) {
  std::fprintf(stderr, "quillmoor: %s\n", line.c_str());
  mNotice = line;
  if (mWindow)
    mWindow->SetStatus(StatusText());
}

void DesktopApp::Fail(const std::string& line) {
  Report(line);
  mExitStatus = 1;
  mLoop.Quit();
}

bool DesktopApp::Connect() {
  mContext = pw_context_new(mLoop.Loop(), nullptr, 0);
  if (!mContext) {
    Report("cannot start PipeWire's client library");
    return false;
  }
  mCore = pw_context_connect(mContext, nullptr, 0);
  if (!mCore) {
    Report(std::string("cannot reach the PipeWire daemon (") + std::strerror(errno) +
           "): is pipewire running for this user?");
    return false;
  }
  static const pw_core_events events = [] {
    pw_core_events e;
    std::memset(&e, 0, sizeof e);
    e.version = PW_VERSION_CORE_EVENTS;
    // Main thread.
    e.done = [](void* data, uint32_t id, int seq) {
      DesktopApp* self = static_cast<DesktopApp*>(data);
      if (id == PW_ID_CORE && seq == self->mSyncSeq)
        self->mSynced = true;
    };
    // Main thread.
    e.error = [](void* data, uint32_t id, int, int res, const char* message) {
      DesktopApp* self = static_cast<DesktopApp*>(data);
      if (id == PW_ID_CORE && res == -EPIPE) {
        self->mSynced = true;
        self->Fail("the PipeWire daemon went away; the correction is saved");
      } else if (id == PW_ID_CORE) {
        self->Report(std::string("PipeWire: ") + (message ? message : spa_strerror(res)));
      }
    };
    return e;
  }();
  pw_core_add_listener(mCore, &mCoreListener, &events, this);
  return true;
}

// Main thread, outside the loop's run: until the daemon has answered everything asked so far.
void DesktopApp::Roundtrip() {
  mSynced = false;
  mSyncSeq = pw_core_sync(mCore, PW_ID_CORE, 0);
  while (!mSynced && pw_loop_iterate(mLoop.Loop(), 1000) >= 0) {
  }
}

// Main thread, inside the Xlib call (the window's or the plug-in editor's) that found the X
// server gone. Xlib's own handler would exit with the changes of the last second unsaved. The
// editor's connection is the plug-in's, beyond this program's reach, so the process cannot go on
// without a display: it saves, says so and ends with a failure, which its service restarts.
int DesktopApp::OnXServerLost(Display*) {
  DesktopApp* self = gRunningApp;
  // Every call on the window's connection would come back here: it is left unclosed.
  static_cast<void>(self->mWindow.release());
  self->SaveNow();
  std::fprintf(stderr, "quillmoor: the X server went away; the correction is saved and quillmoor "
                       "stops (its service starts it again)\n");
  _exit(1);
}

int DesktopApp::Run() {
  // Before any thread starts: PipeWire's threads inherit the blocked signals, so that only the
  // main loop hears them.
  mLoop.AddSignal(SIGTERM, [this] { mLoop.Quit(); });
  mLoop.AddSignal(SIGINT, [this] { mLoop.Quit(); });
  mControl.reset(
      new ControlServer(mLoop, [this](const std::string& c) { return HandleCommand(c); }));
  std::string error;
  pid_t owner = 0;
  if (!mControl->Start(error, &owner)) {
    if (error != "already running") {
      Report(error);
      return 1;
    }
    if (!mOptions.state.empty() && mOptions.device.empty())
      return ForwardState();
    const std::string pid = owner > 0 ? " (pid " + std::to_string(owner) + ")" : "";
    std::string reply, sendError;
    if (!mOptions.background && mOptions.device.empty() && mOptions.state.empty() &&
        SendControlCommand("show " +
                               std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""),
                           reply, sendError)) {
      Report("already running" + pid + ": its window is shown");
      return 1;
    }
    Report("already running" + pid + "; quillmoor --show shows its window, --quit stops it");
    return 1;
  }

  const std::string pluginPath = mOptions.plugin.empty() ? FindInstalledPlugin() : mOptions.plugin;
  if (pluginPath.empty()) {
    Report("no Quillmoor.clap in $CLAP_PATH, ~/.clap or /usr/lib/clap (--plugin PATH names one)");
    return 1;
  }
  mPlugin.reset(new DesktopPlugin(mLoop, *this));
  if (!mPlugin->Load(pluginPath, error)) {
    Report("cannot load the plug-in: " + error);
    return 1;
  }
  mPlugin->SaveState(mFlatState);
  if (!mOptions.state.empty() && !TakeState(mOptions.state, error)) {
    Report(mOptions.state + ": " + error);
    return 1;
  }

  if (!Connect())
    return 1;
  mGraph.reset(new DeviceGraph(mLoop, mCore, [this] { OnGraphChanged(); }));
  Roundtrip();
  Roundtrip();
  CorrectionSink::Events events;
  events.paramsChanged = [this] { OnPluginChanged(); };
  events.failed = [this](const std::string& why) { Fail(why); };
  events.stateChanged = [this] {
    if (mWindow)
      mWindow->SetStatus(StatusText());
  };
  mSink.reset(new CorrectionSink(mLoop, mCore, *mPlugin, events));
  mSink->SetMaxQuantum(mGraph->MaxQuantum());
  if (!mSink->Connect(error)) {
    Report(error);
    return 1;
  }
  mLoop.AddTimer(kSaveCheckMs, kSaveCheckMs, [this] { SaveNow(); });
  gRunningApp = this;
  XSetIOErrorHandler(OnXServerLost);
  mWindow.reset(new EditorWindow(mLoop, *mPlugin));
  if (!mOptions.background && !mWindow->Show("", error))
    Report("no window: " + error + "; the correction runs, quillmoor --show opens the window");
  OnGraphChanged();

  mLoop.Run();

  SaveNow();
  mWindow.reset();
  if (mSink)
    mSink->Deactivate();
  return mExitStatus;
}

// Another instance runs: the file goes to it, under a path that does not depend on this
// process's working folder.
int DesktopApp::ForwardState() {
  std::string path = mOptions.state;
  if (path.find('\n') != std::string::npos) {
    Report(mOptions.state + ": a line break in the path cannot go to the running instance");
    return 1;
  }
  if (path[0] != '/') {
    char* folder = getcwd(nullptr, 0);
    if (!folder) {
      Report(mOptions.state + ": " + std::strerror(errno));
      return 1;
    }
    path = std::string(folder) + "/" + path;
    std::free(folder);
  }
  std::string reply, error;
  if (!SendControlCommand("state " + path, reply, error)) {
    Report(error);
    return 1;
  }
  // An instance that ended before it answered may or may not have taken the file.
  if (reply.empty()) {
    Report(mOptions.state + ": the running instance gave no answer");
    return 1;
  }
  const char kError[] = "error: ";
  if (reply.compare(0, sizeof kError - 1, kError) == 0) {
    const size_t end = reply.find('\n');
    Report(mOptions.state + ": " + reply.substr(sizeof kError - 1, end - (sizeof kError - 1)));
    return 1;
  }
  std::fputs(reply.c_str(), stdout);
  return 0;
}

// Main thread: the state saved in path becomes the correction of the device fed, or of the first
// one before any is. False with the reason in error, the correction as it was.
bool DesktopApp::TakeState(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes, before;
  if (!ReadStateFile(path, bytes, error)) {
    if (error == "missing")
      error = "no such file";
    return false;
  }
  mPlugin->SaveState(before);
  if (!mPlugin->LoadState(bytes)) {
    // A load that fails part way must not leave a correction the user never chose.
    mPlugin->LoadState(before);
    error = "not a state Quillmoor loads; no correction was changed";
    return false;
  }
  if (mDevice.empty())
    mPendingState = bytes;
  else
    SaveNow();
  return true;
}

// Main thread: the device to feed now.
std::string DesktopApp::ChooseDevice() const {
  if (!mOptions.device.empty())
    return mOptions.device;
  const std::vector<std::string> excluded = {kOwnSink};
  const std::string preferred = mGraph->DefaultSink();
  if (!preferred.empty() && preferred != kOwnSink && mGraph->FindDevice(preferred))
    return preferred;
  // The sink itself is the default (as it should be for the desktop's programs), or the default
  // is gone: the device fed so far, else the one the session manager ranks first.
  if (!mDevice.empty() && mGraph->FindDevice(mDevice))
    return mDevice;
  const std::vector<OutputDevice> devices = mGraph->Devices(excluded);
  return devices.empty() ? std::string() : devices.front().name;
}

void DesktopApp::OnGraphChanged() {
  if (!mSink || !mGraph)
    return;
  mSink->SetMaxQuantum(mGraph->MaxQuantum());
  const std::string device = ChooseDevice();
  if (!device.empty() && device != mDevice) {
    // Following the default, a device pulled out is left for another without waiting: the user
    // hears another correction, and is told why.
    const std::string gone = !mDevice.empty() && !mGraph->FindDevice(mDevice) ? mDevice : "";
    SwitchTo(device);
    if (!gone.empty())
      Report("output device " + gone + " went away; now feeding " + device +
             " with its own correction");
  }
  const bool present = !mDevice.empty() && mGraph->FindDevice(mDevice);
  if (!present && !mDeviceMissing) {
    Report(mDevice.empty() ? "no output device in the graph; waiting for one"
                           : "output device " + mDevice +
                                 " is not there (quillmoor --list-devices lists them); waiting "
                                 "for it");
  } else if (present && mDeviceMissing) {
    std::fprintf(stderr, "quillmoor: output device %s is back\n", mDevice.c_str());
    mNotice.clear();
  }
  mDeviceMissing = !present;
  // Passive while nothing plays into the sink, so that the device may suspend; active while
  // something does, so that the device's clock runs the sink with it.
  const bool playing = mGraph->LinksInto(mSink->CaptureNodeId()) > 0;
  mGraph->LinkTo(mSink->PlaybackNodeId(), present ? mDevice : std::string(), !playing);
  if (mWindow)
    mWindow->SetStatus(StatusText());
}

// Main thread: the old device's correction is saved, the new one's loaded.
void DesktopApp::SwitchTo(const std::string& device) {
  SaveNow();
  mNotice.clear();
  mDevice = device;
  const std::string folder = StateFolder();
  mStatePath = folder.empty() ? std::string() : folder + "/" + DeviceStateFileName(device);
  mSavedBytes.clear();
  if (!mPendingState.empty()) {
    mPlugin->LoadState(mPendingState);
    mPendingState.clear();
    SaveNow();
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (mStatePath.empty()) {
    mPlugin->LoadState(mFlatState);
  } else if (ReadStateFile(mStatePath, bytes, error)) {
    if (mPlugin->LoadState(bytes)) {
      mSavedBytes = bytes;
    } else {
      // Kept for the user: the file is moved aside, never written over.
      const std::string aside = mStatePath + ".unreadable";
      const bool moved = rename(mStatePath.c_str(), aside.c_str()) == 0;
      Report(mStatePath + " does not load; the device starts flat" +
             (moved ? " and the file is kept as " + aside : std::string()));
      mPlugin->LoadState(mFlatState);
    }
  } else {
    if (error != "missing")
      Report("cannot read " + mStatePath + ": " + error + "; the device starts flat");
    mPlugin->LoadState(mFlatState);
  }
  mPlugin->SaveState(bytes);
  if (mSavedBytes.empty() && bytes == mFlatState)
    mSavedBytes = bytes; // nothing worth a file yet
}

// Main thread: writes the device's state when it differs from its file.
void DesktopApp::SaveNow() {
  if (mSaveTimer) {
    mLoop.Remove(mSaveTimer);
    mSaveTimer = 0;
  }
  if (!mPlugin || mDevice.empty() || mStatePath.empty())
    return;
  std::vector<uint8_t> bytes;
  if (!mPlugin->SaveState(bytes) || bytes == mSavedBytes)
    return;
  std::string error;
  if (WriteStateFile(mStatePath, bytes, error)) {
    mSavedBytes = bytes;
    if (mWindow)
      mWindow->SetStatus(StatusText());
  } else {
    Report("cannot save the correction in " + mStatePath + ": " + error);
  }
}

void DesktopApp::OnPluginChanged() {
  if (mSaveTimer)
    mLoop.RestartTimer(mSaveTimer, kSaveDelayMs, 0);
  else
    mSaveTimer = mLoop.AddTimer(kSaveDelayMs, 0, [this] { SaveNow(); });
}

void DesktopApp::OnFlushRequest() {
  if (mSink)
    mSink->FlushWhenIdle();
  OnPluginChanged();
}

void DesktopApp::OnRestartRequest() {
  // The sink re-activates on its next cycle when the rate or block no longer fit; a restart
  // asks for the same, now.
  if (mSink && mSink->ActiveRate() > 0)
    mSink->SetMaxQuantum(mSink->ActiveMaxFrames());
}

bool DesktopApp::OnResizeRequest(uint32_t width, uint32_t height) {
  return mWindow && mWindow->Resize(width, height);
}

void DesktopApp::OnShowRequest() {
  std::string error;
  if (mWindow && !mWindow->Show("", error))
    Report("no window: " + error);
}

void DesktopApp::OnHideRequest() {
  if (mWindow)
    mWindow->Hide();
}

std::string DesktopApp::StatusText() const {
  const OutputDevice* device = mGraph ? mGraph->FindDevice(mDevice) : nullptr;
  std::string text =
      "Output: " + (mDevice.empty() ? std::string("none") : Describe(device, mDevice));
  if (!mNotice.empty())
    return text + "  |  " + mNotice;
  text += mSink && mSink->Streaming() ? "  |  playing" : "  |  idle";
  const size_t slash = mStatePath.find_last_of('/');
  if (!mSavedBytes.empty() && slash != std::string::npos)
    text += "  |  correction saved as " + mStatePath.substr(slash + 1);
  return text;
}

// Main thread: one command of the control socket.
std::string DesktopApp::HandleCommand(const std::string& command) {
  if (command == "quit") {
    mLoop.Quit();
    return "stopping\n";
  }
  if (command == "status") {
    std::string text = "pid: " + std::to_string(getpid()) + "\n";
    text += "device: " + mDevice + "\n";
    text += "device present: " + std::string(mDeviceMissing ? "no" : "yes") + "\n";
    text += "state file: " + mStatePath + "\n";
    text += "streaming: " + std::string(mSink && mSink->Streaming() ? "yes" : "no") + "\n";
    text += "rate: " + std::to_string(mSink ? int(mSink->ActiveRate()) : 0) + "\n";
    text += "max block: " + std::to_string(mSink ? mSink->ActiveMaxFrames() : 0) + "\n";
    text += "quantum: " + std::to_string(mSink ? mSink->LastQuantum() : 0) + "\n";
    text += "cycles: " + std::to_string(mSink ? mSink->Cycles() : 0) + "\n";
    const uint64_t calls = mSink ? mSink->ProcessCalls() : 0;
    char timing[96];
    std::snprintf(timing, sizeof timing, "process: %llu calls, mean %.2f us, worst %.2f us\n",
                  static_cast<unsigned long long>(calls),
                  calls ? double(mSink->ProcessNanoseconds()) / double(calls) / 1000.0 : 0.0,
                  mSink ? double(mSink->WorstProcessNanoseconds()) / 1000.0 : 0.0);
    text += timing;
    text += "window: " + std::string(mWindow && mWindow->Shown() ? "shown" : "hidden") + "\n";
    return text;
  }
  if (command.compare(0, 6, "state ") == 0) {
    const std::string path = command.substr(6);
    std::string error;
    if (path[0] != '/')
      return "error: not an absolute path\n";
    if (!TakeState(path, error))
      return "error: " + error + "\n";
    return "taken as the correction of " + (mDevice.empty() ? "the first device" : mDevice) + "\n";
  }
  if (command == "show" || command.compare(0, 5, "show ") == 0) {
    const std::string display = command.size() > 5 ? command.substr(5) : std::string();
    std::string error;
    if (mWindow && mWindow->Show(display, error))
      return "shown\n";
    return "error: " + error + "\n";
  }
  return "error: unknown command\n";
}

int ListDevices() {
  MainLoop loop;
  pw_context* context = pw_context_new(loop.Loop(), nullptr, 0);
  pw_core* core = context ? pw_context_connect(context, nullptr, 0) : nullptr;
  if (!core) {
    std::fprintf(stderr,
                 "quillmoor: cannot reach the PipeWire daemon (%s): is pipewire running for this "
                 "user?\n",
                 std::strerror(errno));
    if (context)
      pw_context_destroy(context);
    return 1;
  }
  int status = 0;
  {
    DeviceGraph graph(loop, core, nullptr);
    struct Sync {
      int seq = -1;
      bool done = false;
    } sync;
    pw_core_events events;
    std::memset(&events, 0, sizeof events);
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = [](void* data, uint32_t id, int seq) {
      Sync* s = static_cast<Sync*>(data);
      if (id == PW_ID_CORE && seq == s->seq)
        s->done = true;
    };
    events.error = [](void* data, uint32_t id, int, int res, const char*) {
      if (id == PW_ID_CORE && res == -EPIPE)
        static_cast<Sync*>(data)->done = true;
    };
    spa_hook listener;
    std::memset(&listener, 0, sizeof listener);
    pw_core_add_listener(core, &listener, &events, &sync);
    // Twice: the metadata's properties come after the registry has named it.
    for (int round = 0; round < 2; ++round) {
      sync.done = false;
      sync.seq = pw_core_sync(core, PW_ID_CORE, 0);
      while (!sync.done && pw_loop_iterate(loop.Loop(), 1000) >= 0) {
      }
    }
    spa_hook_remove(&listener);
    const std::vector<OutputDevice> devices = graph.Devices({kOwnSink});
    for (const OutputDevice& device : devices)
      std::printf("%s\t%s%s\n", device.name.c_str(), device.description.c_str(),
                  device.name == graph.DefaultSink() ? "\t(default)" : "");
    if (devices.empty()) {
      std::fprintf(stderr, "quillmoor: PipeWire offers no output device\n");
      status = 1;
    }
  }
  pw_core_disconnect(core);
  pw_context_destroy(context);
  return status;
}
