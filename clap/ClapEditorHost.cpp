/*
 * Looks up the host's timer and descriptor services, registers at most one of each for the editor,
 * and routes the host's callbacks to the client that asked. Connect comes first, since the other
 * calls work through the tables it finds. A set client marks a live registration, which the stop
 * calls and callbacks test.
 */
#include "clap/ClapEditorHost.h"

#include <cstring>

bool ClapEditorHost::Connect() {
  mTimers = nullptr;
  mFds = nullptr;
  if (!mHost || !mHost->get_extension)
    return false;
  auto timers = static_cast<const clap_host_timer_support*>(
      mHost->get_extension(mHost, CLAP_EXT_TIMER_SUPPORT));
  if (timers && timers->register_timer && timers->unregister_timer)
    mTimers = timers;
  auto fds = static_cast<const clap_host_posix_fd_support*>(
      mHost->get_extension(mHost, CLAP_EXT_POSIX_FD_SUPPORT));
  if (fds && fds->register_fd && fds->unregister_fd)
    mFds = fds;
  // Descriptor support is optional: without it Connect still succeeds and WatchEditorFd returns
  // false.
  return mTimers != nullptr;
}

bool ClapEditorHost::StartEditorTimer(uint32_t periodMs, IEditorHostClient* client) {
  // Only one id is kept, so the old timer must go before a new one overwrites it.
  StopEditorTimer();
  clap_id id = CLAP_INVALID_ID;
  if (!mTimers || !client || !mTimers->register_timer(mHost, periodMs, &id) ||
      id == CLAP_INVALID_ID) {
    mChecks->Tell(CLAP_LOG_ERROR, "gui: the host refused the editor's timer");
    return false;
  }
  mTimerId = id;
  mTimerClient = client;
  return true;
}

void ClapEditorHost::StopEditorTimer() {
  if (!mTimerClient)
    return;
  mTimers->unregister_timer(mHost, mTimerId);
  mTimerClient = nullptr;
  mTimerId = CLAP_INVALID_ID;
}

bool ClapEditorHost::WatchEditorFd(int fd, IEditorHostClient* client) {
  UnwatchEditorFd();
  if (!mFds || !client || fd < 0)
    return false;
  if (!mFds->register_fd(mHost, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
    return false;
  mFd = fd;
  mFdClient = client;
  return true;
}

void ClapEditorHost::UnwatchEditorFd() {
  if (!mFdClient)
    return;
  mFds->unregister_fd(mHost, mFd);
  mFdClient = nullptr;
  mFd = -1;
}

void ClapEditorHost::LogEditorProblem(const char* message) {
  char line[256];
  std::strncpy(line, "gui: ", sizeof line);
  // After the five-character prefix 250 characters fit, leaving one for the terminator; a longer
  // message is cut.
  std::strncat(line, message, sizeof line - std::strlen(line) - 1);
  mChecks->Tell(CLAP_LOG_ERROR, line);
}

void ClapEditorHost::OnTimer(clap_id timerId) {
  if (mTimerClient && timerId == mTimerId)
    mTimerClient->OnHostTimer();
}

void ClapEditorHost::OnFd(int fd) {
  if (mFdClient && fd == mFd)
    mFdClient->OnHostFd();
}
