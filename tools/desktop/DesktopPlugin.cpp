/*
 * Hosts the CLAP plug-in: loads it, hands it the host callbacks and extensions it asks for, and
 * saves, loads and flushes its state and parameters. Requests that may come from any thread set an
 * atomic flag and wake the main loop, where ServeRequests passes them to the plug-in or the
 * listener; main-thread callbacks reach the listener directly. The plug-in's timers and file
 * descriptors become sources of the same loop, kept in maps so that they can be removed. Load must
 * have succeeded before state or parameters are touched.
 */
#include "tools/desktop/DesktopPlugin.h"

#include "host/ClapModule.h"
#include "host/HostStreams.h"
#include "product/ProductInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// One flag per thread, false until MarkAudioThread is called on that thread; the thread-check
// extension answers from it.
thread_local bool tIsAudioThread = false;

} // namespace

DesktopPlugin::DesktopPlugin(MainLoop& loop, DesktopPluginListener& listener)
    : mLoop(loop), mListener(listener) {
  std::memset(&mHost, 0, sizeof mHost);
  mHost.clap_version = CLAP_VERSION;
  // From() gets the object back out of this pointer, which is how the captureless callbacks find
  // their instance.
  mHost.host_data = this;
  mHost.name = "quillmoor";
  mHost.vendor = kProductVendor;
  mHost.version = kProductVersion;
  mHost.get_extension = GetExtension;
  // Any thread: a flag and a wakeup each.
  mHost.request_restart = [](const clap_host* h) {
    if (DesktopPlugin* self = From(h))
      self->Request(self->mRestartWanted);
  };
  // Does nothing, but has to be there: plug-ins call it without testing for null.
  mHost.request_process = [](const clap_host*) {};
  mHost.request_callback = [](const clap_host* h) {
    if (DesktopPlugin* self = From(h))
      self->Request(self->mCallbackWanted);
  };
  mWaker = mLoop.AddWakeup([this] { ServeRequests(); });
}

// The plug-in goes first, while the maps are still whole, because it may unregister its timers and
// descriptors as it is destroyed.
DesktopPlugin::~DesktopPlugin() {
  if (mPlugin)
    mPlugin->destroy(mPlugin);
  // What it left registered must go too: those callbacks would call into a destroyed plug-in.
  for (auto& timer : mTimers)
    mLoop.Remove(timer.second);
  for (auto& fd : mFds)
    mLoop.Remove(fd.second);
  // Last, since CLAP allows no call into the plug-in's library after deinit.
  if (mEntry)
    mEntry->deinit();
}

DesktopPlugin* DesktopPlugin::From(const clap_host* host) {
  return host ? static_cast<DesktopPlugin*>(host->host_data) : nullptr;
}

// Marks the calling thread and no other, so it has to run on the thread it describes.
void DesktopPlugin::MarkAudioThread(bool isAudio) {
  tIsAudioThread = isAudio;
}

// Only the change from false to true wakes the loop: three callback requests before the loop gets
// round to them cost one wakeup and one on_main_thread call.
void DesktopPlugin::Request(std::atomic<bool>& flag) {
  if (!flag.exchange(true))
    mWaker.Wake();
}

// Main thread.
void DesktopPlugin::ServeRequests() {
  // Too early to serve anything: the flags stay set for the call at the end of Load.
  if (!mPlugin)
    return;
  // Each flag is cleared before its call, so a request made during the call counts as a new one. A
  // flush or restart asked for inside on_main_thread is served in this same pass.
  if (mCallbackWanted.exchange(false))
    mPlugin->on_main_thread(mPlugin);
  if (mFlushWanted.exchange(false))
    mListener.OnFlushRequest();
  if (mRestartWanted.exchange(false))
    mListener.OnRestartRequest();
}

// After false the object may hold a loaded library or even a plug-in; the destructor cleans up
// whatever was reached.
bool DesktopPlugin::Load(const std::string& path, std::string& error) {
  const clap_plugin_factory* factory = LoadClapFactory(path.c_str(), &error);
  if (!factory)
    return false;
  mEntry = LoadClapEntry(path.c_str());
  mPlugin = CreateStartedPlugin(factory, &mHost, kProductId, path, error);
  if (!mPlugin)
    return false;
  auto extension = [this](const char* id) { return mPlugin->get_extension(mPlugin, id); };
  mState = static_cast<const clap_plugin_state*>(extension(CLAP_EXT_STATE));
  mParams = static_cast<const clap_plugin_params*>(extension(CLAP_EXT_PARAMS));
  mGui = static_cast<const clap_plugin_gui*>(extension(CLAP_EXT_GUI));
  mTimerSupport = static_cast<const clap_plugin_timer_support*>(extension(CLAP_EXT_TIMER_SUPPORT));
  mFdSupport =
      static_cast<const clap_plugin_posix_fd_support*>(extension(CLAP_EXT_POSIX_FD_SUPPORT));
  // SaveState, LoadState and Flush use these two unchecked, so they are required. The timer and
  // descriptor extensions may be null, and their callbacks test for that.
  if (!mState || !mParams) {
    error = path + ": the plug-in lacks the params or state extension";
    return false;
  }
  // Serves what the plug-in asked for while it was being created. A flag left set from then would
  // also keep Request from waking the loop again.
  ServeRequests();
  return true;
}

// On failure bytes keeps what it held.
bool DesktopPlugin::SaveState(std::vector<uint8_t>& bytes) {
  OutputStream stream;
  if (!mState->save(mPlugin, stream.Get()))
    return false;
  bytes = std::move(stream.bytes);
  return true;
}

bool DesktopPlugin::LoadState(const std::vector<uint8_t>& bytes) {
  InputStream stream(bytes);
  return mState->load(mPlugin, stream.Get());
}

// Sends no parameter changes in; it only collects those the plug-in has to report, into out. CLAP
// forbids running it alongside process.
void DesktopPlugin::Flush(const clap_output_events* out) {
  static const clap_input_events none = {
      nullptr, [](const clap_input_events*) -> uint32_t { return 0; },
      [](const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; }};
  mParams->flush(mPlugin, &none, out);
}

bool DesktopPlugin::RegisterTimer(uint32_t periodMs, clap_id* id) {
  if (!id || periodMs == 0)
    return false;
  // The plug-in knows this number, the loop its own handle; mTimers maps one to the other.
  const clap_id timerId = mNextTimerId++;
  // The period is both the first delay and the interval. A timer registered during creation may
  // exist before Load has fetched mTimerSupport, hence the test.
  mTimers[timerId] = mLoop.AddTimer(periodMs, periodMs, [this, timerId] {
    if (mTimerSupport)
      mTimerSupport->on_timer(mPlugin, timerId);
  });
  *id = timerId;
  return true;
}

bool DesktopPlugin::UnregisterTimer(clap_id id) {
  auto found = mTimers.find(id);
  if (found == mTimers.end())
    return false;
  mLoop.Remove(found->second);
  mTimers.erase(found);
  return true;
}

bool DesktopPlugin::RegisterFd(int fd) {
  // One registration per descriptor: a second would overwrite the loop handle in the map and leave
  // the first source unremovable.
  if (fd < 0 || mFds.count(fd))
    return false;
  mFds[fd] = mLoop.AddFd(fd, [this, fd] {
    if (mFdSupport)
      mFdSupport->on_fd(mPlugin, fd, CLAP_POSIX_FD_READ);
  });
  return true;
}

bool DesktopPlugin::UnregisterFd(int fd) {
  auto found = mFds.find(fd);
  if (found == mFds.end())
    return false;
  mLoop.Remove(found->second);
  mFds.erase(found);
  return true;
}

// Any thread.
const void* DesktopPlugin::GetExtension(const clap_host* host, const char* id) {
  // Any thread: what the user should read. Warnings stay out, and so do complaints about what
  // this program handed over (a state file that does not load), which it reports itself.
  static const clap_host_log log = {
      [](const clap_host*, clap_log_severity severity, const char* message) {
        const bool serious = severity == CLAP_LOG_ERROR || severity == CLAP_LOG_FATAL ||
                             severity == CLAP_LOG_PLUGIN_MISBEHAVING;
        if (serious && message)
          std::fprintf(stderr, "quillmoor: plug-in: %s\n", message);
      }};
  // Main thread (rescan, clear); any thread (request_flush).
  static const clap_host_params params = {[](const clap_host* h, clap_param_rescan_flags) {
                                            // Changed values count as a changed state, so the
                                            // listener saves after them.
                                            if (DesktopPlugin* self = From(h))
                                              self->mListener.OnPluginChanged();
                                          },
                                          [](const clap_host*, clap_id, clap_param_clear_flags) {},
                                          [](const clap_host* h) {
                                            // Goes through the flag because the listener's methods
                                            // belong to the main thread and this call may not be
                                            // on it.
                                            if (DesktopPlugin* self = From(h))
                                              self->Request(self->mFlushWanted);
                                          }};
  // Main thread.
  static const clap_host_state state = {[](const clap_host* h) {
    // Each call pushes the save back: with DesktopApp's 300 ms delay, changes at 0, 100 and 200 ms
    // give one save at about 500 ms.
    if (DesktopPlugin* self = From(h))
      self->mListener.OnPluginChanged();
  }};
  // Any thread.
  static const clap_host_thread_check threadCheck = {
      [](const clap_host* h) {
        DesktopPlugin* self = From(h);
        return self && std::this_thread::get_id() == self->mMainThread;
      },
      [](const clap_host*) { return tIsAudioThread; }};
  // Main thread.
  static const clap_host_timer_support timers = {
      [](const clap_host* h, uint32_t periodMs, clap_id* timerId) {
        DesktopPlugin* self = From(h);
        return self && self->RegisterTimer(periodMs, timerId);
      },
      [](const clap_host* h, clap_id timerId) {
        DesktopPlugin* self = From(h);
        return self && self->UnregisterTimer(timerId);
      }};
  // Main thread.
  static const clap_host_posix_fd_support fds = {
      [](const clap_host* h, int fd, clap_posix_fd_flags_t) {
        DesktopPlugin* self = From(h);
        return self && self->RegisterFd(fd);
      },
      [](const clap_host* h, int fd, clap_posix_fd_flags_t) {
        // Tells whether the descriptor is registered; the new flags change nothing, as events are
        // passed on as CLAP_POSIX_FD_READ whatever was asked.
        DesktopPlugin* self = From(h);
        return self && self->mFds.count(fd) != 0;
      },
      [](const clap_host* h, int fd) {
        DesktopPlugin* self = From(h);
        return self && self->UnregisterFd(fd);
      }};
  // Main thread, as the editor asks (request_resize may come from any thread in CLAP; this
  // plug-in asks from its editor's tick).
  static const clap_host_gui gui = {[](const clap_host*) {},
                                    [](const clap_host* h, uint32_t width, uint32_t height) {
                                      DesktopPlugin* self = From(h);
                                      return self && self->mListener.OnResizeRequest(width, height);
                                    },
                                    [](const clap_host* h) {
                                      DesktopPlugin* self = From(h);
                                      if (self)
                                        self->mListener.OnShowRequest();
                                      // True means the request was passed on, not that a window
                                      // opened; the listener reports that failure itself.
                                      return self != nullptr;
                                    },
                                    [](const clap_host* h) {
                                      DesktopPlugin* self = From(h);
                                      if (self)
                                        self->mListener.OnHideRequest();
                                      return self != nullptr;
                                    },
                                    [](const clap_host* h, bool) {
                                      if (DesktopPlugin* self = From(h))
                                        self->mListener.OnHideRequest();
                                    }};
  if (!From(host) || !id)
    return nullptr;
  // Compared by content, as the plug-in's id strings lie in its own library. The tables are static
  // because the plug-in may keep the pointers, and hold nothing of an instance.
  if (!std::strcmp(id, CLAP_EXT_LOG))
    return &log;
  if (!std::strcmp(id, CLAP_EXT_PARAMS))
    return &params;
  if (!std::strcmp(id, CLAP_EXT_STATE))
    return &state;
  if (!std::strcmp(id, CLAP_EXT_THREAD_CHECK))
    return &threadCheck;
  if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return &timers;
  if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
    return &fds;
  if (!std::strcmp(id, CLAP_EXT_GUI))
    return &gui;
  // Null tells the plug-in that this host lacks the extension.
  return nullptr;
}
