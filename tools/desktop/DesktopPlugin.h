#pragma once
// The program's CLAP host: loads Quillmoor.clap through the host library, creates the instance
// and offers it what a desktop host offers (log, params, state, thread-check, gui, timers and
// descriptors served on PipeWire's main loop). Requests that may come on any thread only raise a
// flag and wake the main loop; everything they ask for is done there.

#include "clap/abi/clap.h"
#include "tools/desktop/MainLoop.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

class DesktopPluginListener {
public:
  virtual ~DesktopPluginListener() = default;
  // Main thread, each of them.
  virtual void OnPluginChanged() = 0; // a parameter or the state changed
  virtual void OnFlushRequest() = 0;  // parameter events wait for a flush or a process call
  virtual void OnRestartRequest() = 0;
  virtual bool OnResizeRequest(uint32_t width, uint32_t height) = 0;
  virtual void OnShowRequest() = 0;
  virtual void OnHideRequest() = 0;
};

class DesktopPlugin {
public:
  DesktopPlugin(MainLoop& loop, DesktopPluginListener& listener);
  ~DesktopPlugin();
  DesktopPlugin(const DesktopPlugin&) = delete;
  DesktopPlugin& operator=(const DesktopPlugin&) = delete;

  // Main thread. False with the reason in error.
  bool Load(const std::string& path, std::string& error);
  const clap_plugin* Get() const { return mPlugin; }
  const clap_plugin_gui* Gui() const { return mGui; }

  // Main thread: the plug-in's own state bytes.
  bool SaveState(std::vector<uint8_t>& bytes);
  bool LoadState(const std::vector<uint8_t>& bytes);
  // Main thread, while the audio thread stays out (see CorrectionSink).
  void Flush(const clap_output_events* out);

  // The thread that calls process says so, for the plug-in's thread checks.
  static void MarkAudioThread(bool isAudio);

private:
  static DesktopPlugin* From(const clap_host* host);
  static const void* GetExtension(const clap_host* host, const char* id);
  void Request(std::atomic<bool>& flag);
  void ServeRequests();
  bool RegisterTimer(uint32_t periodMs, clap_id* id);
  bool UnregisterTimer(clap_id id);
  bool RegisterFd(int fd);
  bool UnregisterFd(int fd);

  MainLoop& mLoop;
  DesktopPluginListener& mListener;
  clap_host mHost;
  const std::thread::id mMainThread = std::this_thread::get_id();
  const clap_plugin_entry* mEntry = nullptr;
  const clap_plugin* mPlugin = nullptr;
  const clap_plugin_state* mState = nullptr;
  const clap_plugin_params* mParams = nullptr;
  const clap_plugin_gui* mGui = nullptr;
  const clap_plugin_timer_support* mTimerSupport = nullptr;
  const clap_plugin_posix_fd_support* mFdSupport = nullptr;
  MainLoop::Waker mWaker;
  std::atomic<bool> mCallbackWanted{false};
  std::atomic<bool> mFlushWanted{false};
  std::atomic<bool> mRestartWanted{false};
  std::map<clap_id, int> mTimers; // plug-in's id to the loop's
  std::map<int, int> mFds;        // descriptor to the loop's id
  clap_id mNextTimerId = 1;
};
