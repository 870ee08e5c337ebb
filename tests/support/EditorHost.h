// The part of a host that embeds an editor: "clap.timer-support", "clap.posix-fd-support" and
// "clap.gui" offered through a TestHost, and the host's main loop that serves the timers and
// descriptors the plug-in registered, calling its on_timer and on_fd as a host's event loop does.
//
//   TestHost host;
//   EditorHost editorHost(host);          // before the plug-in is created
//   TestPlugin plugin(host);
//   editorHost.Serve(plugin.Get());
//   ... gui->create, set_parent, show ...
//   RunHostLoop({&editorHost}, 200);      // 200 ms of the host's main loop
#pragma once

#include "tests/support/TestHost.h"

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

struct EditorHostOptions {
  bool offerTimers = true;
  bool offerFds = true;
  bool offerGui = true;    // request_resize and friends
  bool grantResize = true; // request_resize's answer
};

class EditorHost {
public:
  explicit EditorHost(TestHost& host, EditorHostOptions options = EditorHostOptions());
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // The plug-in whose on_timer and on_fd the loop calls.
  void Serve(const clap_plugin* plugin) { mPlugin = plugin; }

  struct Timer {
    clap_id id;
    uint32_t periodMs;
    std::chrono::steady_clock::time_point due;
  };
  const std::vector<Timer>& Timers() const { return mTimers; }
  const std::vector<int>& Fds() const { return mFds; }

  // Calls the plug-in's on_timer for each registered timer now, as if each had come due.
  void FireTimers();

  EditorHostOptions options;
  std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
  int timerCalls = 0;
  int fdCalls = 0;
  int unknownUnregisters = 0; // timers or descriptors unregistered that were never registered

private:
  friend void RunHostLoop(const std::vector<EditorHost*>& hosts, int ms);
  static EditorHost* From(const clap_host* host);
  const void* Extension(const char* id) const;

  TestHost& mHost;
  const clap_plugin* mPlugin = nullptr;
  std::vector<Timer> mTimers;
  std::vector<int> mFds;
  clap_id mNextTimerId = 1;
};

// The hosts' main loop for ms milliseconds: waits on every registered descriptor until the next
// timer is due, then calls what is ready. A registration or removal made inside a callback
// takes effect at once.
void RunHostLoop(const std::vector<EditorHost*>& hosts, int ms);
// Runs the loop in short slices until done() holds or timeoutMs has passed; the last answer.
bool RunHostLoopUntil(const std::vector<EditorHost*>& hosts, const std::function<bool()>& done,
                      int timeoutMs);
