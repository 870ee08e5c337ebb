#pragma once
// The host's main-loop services for the editor's window, over the host's "clap.timer-support"
// and "clap.posix-fd-support": one timer and one watched descriptor per instance, whose
// callbacks (the plug-in's on_timer and on_fd) are passed on only when they name them.

#include "clap/HostChecks.h"
#include "clap/abi/clap.h"
#include "framework/IEditorHost.h"

class ClapEditorHost final : public IEditorHost {
public:
  ClapEditorHost(const clap_host* host, const HostChecks* checks) : mHost(host), mChecks(checks) {}

  // Main thread: looks up the host's two extensions; true when it offers a usable timer.
  bool Connect();

  // Main thread (the four).
  bool StartEditorTimer(uint32_t periodMs, IEditorHostClient* client) override;
  void StopEditorTimer() override;
  bool WatchEditorFd(int fd, IEditorHostClient* client) override;
  void UnwatchEditorFd() override;
  // Main thread.
  void LogEditorProblem(const char* message) override;

  // Main thread: the plug-in's on_timer and on_fd. Anything but the current timer or descriptor
  // (a tick that was already due when the timer stopped, say) is ignored.
  void OnTimer(clap_id timerId);
  void OnFd(int fd);

private:
  const clap_host* mHost;
  const HostChecks* mChecks;
  const clap_host_timer_support* mTimers = nullptr;
  const clap_host_posix_fd_support* mFds = nullptr;
  IEditorHostClient* mTimerClient = nullptr;
  clap_id mTimerId = CLAP_INVALID_ID;
  IEditorHostClient* mFdClient = nullptr;
  int mFd = -1;
};
