/*
 * Plays the host side of a plug-in's editor: it offers the CLAP timer, file descriptor and GUI
 * extensions, records what the plug-in registers and calls it back from a poll loop. The callbacks
 * receive only a clap_host pointer, so they look up their EditorHost in a shared table that the
 * constructor fills and the destructor clears. Registrations land in mTimers and mFds, which
 * RunHostLoop reads afresh on each pass and serves through the plug-in's own extensions. Callbacks
 * may change both lists while a pass is running, and the loops are written around that.
 */
#include "tests/support/EditorHost.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// One EditorHost per TestHost; the host callbacks find theirs through this table.
std::map<const clap_host*, EditorHost*>& Registry() {
  static std::map<const clap_host*, EditorHost*> registry;
  return registry;
}

} // namespace

// Uses find, not the index operator, so that asking about an unknown host adds no entry. Null
// means there is no live EditorHost for it, and the callbacks that record something then return
// false.
EditorHost* EditorHost::From(const clap_host* host) {
  auto found = Registry().find(host);
  return found == Registry().end() ? nullptr : found->second;
}

// The table entry comes first, so a callback can find this object as soon as an extension is
// handed out. Both the table and the lambda hold this object's address, so it must stay where it
// was built, and the TestHost must outlive it.
EditorHost::EditorHost(TestHost& host, EditorHostOptions hostOptions)
    : options(hostOptions), mHost(host) {
  Registry()[host.Get()] = this;
  mHost.moreExtensions = [this](const char* id) { return Extension(id); };
}

EditorHost::~EditorHost() {
  mHost.moreExtensions = nullptr;
  Registry().erase(mHost.Get());
}

// The tables are static and shared by all instances, so a pointer the plug-in keeps stays valid
// after this object is gone. The lambdas capture nothing, as plain C function pointers require,
// and go through From to reach the right instance.
const void* EditorHost::Extension(const char* id) const {
  // Main thread, as the plug-in asks: each registration is recorded.
  static const clap_host_timer_support timers = {
      [](const clap_host* h, uint32_t periodMs, clap_id* timerId) {
        EditorHost* self = From(h);
        if (!self || !timerId)
          return false;
        *timerId = self->mNextTimerId++;
        // Due at once: a 30 ms timer fires on the next loop pass and then every 30 ms or later.
        self->mTimers.push_back({*timerId, periodMs, Clock::now()});
        return true;
      },
      [](const clap_host* h, clap_id timerId) {
        EditorHost* self = From(h);
        if (!self)
          return false;
        auto& list = self->mTimers;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.id == timerId; });
        if (it == list.end()) {
          ++self->unknownUnregisters;
          return false;
        }
        list.erase(it);
        return true;
      }};
  // Main thread, as the plug-in asks.
  static const clap_host_posix_fd_support fds = {
      [](const clap_host* h, int fd, clap_posix_fd_flags_t) {
        EditorHost* self = From(h);
        if (!self || fd < 0)
          return false;
        self->mFds.push_back(fd);
        return true;
      },
      [](const clap_host*, int, clap_posix_fd_flags_t) { return true; },
      [](const clap_host* h, int fd) {
        EditorHost* self = From(h);
        if (!self)
          return false;
        auto it = std::find(self->mFds.begin(), self->mFds.end(), fd);
        if (it == self->mFds.end()) {
          ++self->unknownUnregisters;
          return false;
        }
        self->mFds.erase(it);
        return true;
      }};
  // Main thread (any thread for request_resize): recorded, answered as the options say.
  static const clap_host_gui gui = {[](const clap_host*) {},
                                    [](const clap_host* h, uint32_t width, uint32_t height) {
                                      EditorHost* self = From(h);
                                      if (!self)
                                        return false;
                                      // Recorded before the answer, so refused requests are listed
                                      // too.
                                      self->resizeRequests.emplace_back(width, height);
                                      return self->options.grantResize;
                                    },
                                    [](const clap_host*) { return false; },
                                    [](const clap_host*) { return false; },
                                    [](const clap_host*, bool) {}};
  // An extension switched off in the options falls through to the null at the end, just like an
  // unknown id.
  if (options.offerTimers && !std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return &timers;
  if (options.offerFds && !std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
    return &fds;
  if (options.offerGui && !std::strcmp(id, CLAP_EXT_GUI))
    return &gui;
  return nullptr;
}

// Calls the timers without waiting and whether or not they are due. The due times stay as they
// are, so RunHostLoop's schedule does not shift.
void EditorHost::FireTimers() {
  auto ext = mPlugin ? static_cast<const clap_plugin_timer_support*>(
                           mPlugin->get_extension(mPlugin, CLAP_EXT_TIMER_SUPPORT))
                     : nullptr;
  if (!ext)
    return;
  // A copy, because on_timer may register or unregister timers and so invalidate a walk over
  // mTimers. Timers added meanwhile wait for the next call.
  const std::vector<Timer> due = mTimers;
  for (const Timer& timer : due) {
    ++timerCalls;
    ext->on_timer(mPlugin, timer.id);
  }
}

// Makes at least one pass even for 0 ms, since the end is tested only after the callbacks have
// run.
void RunHostLoop(const std::vector<EditorHost*>& hosts, int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Sleeps until the earliest timer of any host, or until the end if that comes first.
    Clock::time_point next = end;
    for (EditorHost* host : hosts)
      for (const EditorHost::Timer& timer : host->mTimers)
        next = std::min(next, timer.due);
    std::vector<pollfd> watched;
    // Runs parallel to watched: owners[i] is the host that registered watched[i].
    std::vector<EditorHost*> owners;
    for (EditorHost* host : hosts)
      for (int fd : host->mFds) {
        watched.push_back({fd, POLLIN, 0});
        owners.push_back(host);
      }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // Clamped because poll takes a negative timeout as waiting for ever, and an overdue timer
    // makes the difference negative. Fractions of a millisecond are cut, so 0.7 ms becomes 0 and
    // the loop simply comes round again.
    poll(watched.data(), watched.size(), int(std::max<long long>(wait, 0)));

    for (size_t i = 0; i < watched.size(); ++i) {
      EditorHost* host = owners[i];
      if (!(watched[i].revents & (POLLIN | POLLERR | POLLHUP)) || !host->mPlugin)
        continue;
      // Still registered? An earlier callback of this round may have removed it.
      if (std::find(host->mFds.begin(), host->mFds.end(), watched[i].fd) == host->mFds.end())
        continue;
      auto ext = static_cast<const clap_plugin_posix_fd_support*>(
          host->mPlugin->get_extension(host->mPlugin, CLAP_EXT_POSIX_FD_SUPPORT));
      if (ext) {
        ++host->fdCalls;
        ext->on_fd(host->mPlugin, watched[i].fd, CLAP_POSIX_FD_READ);
      }
    }
    for (EditorHost* host : hosts) {
      auto ext = host->mPlugin
                     ? static_cast<const clap_plugin_timer_support*>(
                           host->mPlugin->get_extension(host->mPlugin, CLAP_EXT_TIMER_SUPPORT))
                     : nullptr;
      // Read once per host, so that a timer registered by a callback in this pass is normally
      // later than it and waits for the next pass.
      const Clock::time_point firing = Clock::now();
      // Goes by index and reads the size each time, since on_timer may grow or shrink the list. If
      // a removal moves a timer past the index, it keeps its due time and is taken on a later
      // pass.
      for (size_t i = 0; i < host->mTimers.size(); ++i) {
        EditorHost::Timer timer = host->mTimers[i];
        if (timer.due > firing)
          continue;
        // Set before the call, because afterwards index i may hold another timer or none. Counting
        // from now and not from the old due time drops missed periods: a 16 ms timer that is 50 ms
        // late fires once, not three times.
        host->mTimers[i].due = firing + std::chrono::milliseconds(timer.periodMs);
        if (ext) {
          ++host->timerCalls;
          ext->on_timer(host->mPlugin, timer.id);
        }
      }
    }
    if (Clock::now() >= end)
      return;
  }
}

// Tests the condition before running anything, then between slices of about 10 ms. At the timeout
// it is asked once more, so a condition met at the last moment still counts.
bool RunHostLoopUntil(const std::vector<EditorHost*>& hosts, const std::function<bool()>& done,
                      int timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end)
      return done();
    RunHostLoop(hosts, 10);
  }
  return true;
}
