/*
 * Runs callbacks for timers, descriptors, signals and wake-ups on a PipeWire main loop. Each Add
 * call hands PipeWire the address of a heap-allocated Source, which Keep() stores under its id;
 * the four static handlers lead to Dispatch(), which runs the callback. Remove() parks a source in
 * mReleased instead of freeing it, so a callback can remove itself while running.
 */
#include "tools/desktop/MainLoop.h"

#include <ctime>

namespace {

timespec Milliseconds(uint32_t ms) {
  timespec value;
  value.tv_sec = ms / 1000;
  value.tv_nsec = long(ms % 1000) * 1000000L;
  return value;
}

} // namespace

MainLoop::MainLoop() : mLoop(pw_main_loop_new(nullptr)) {}

MainLoop::~MainLoop() {
  for (auto& entry : mSources)
    pw_loop_destroy_source(Loop(), entry.second->source);
  mSources.clear();
  mReleased.clear();
  pw_main_loop_destroy(mLoop);
}

pw_loop* MainLoop::Loop() const {
  return pw_main_loop_get_loop(mLoop);
}

void MainLoop::Run() {
  pw_main_loop_run(mLoop);
}

void MainLoop::Quit() {
  pw_main_loop_quit(mLoop);
}

int MainLoop::Keep(std::unique_ptr<Source> source) {
  const int id = source->id;
  mSources[id] = std::move(source);
  return id;
}

// Main thread: a source's own callback may remove it, so it stays alive until the next dispatch.
void MainLoop::Dispatch(void* data) {
  Source* source = static_cast<Source*>(data);
  // Frees what was removed before this dispatch. The current source cannot be among them, as
  // Remove() has already taken those off the loop.
  source->owner->mReleased.clear();
  if (source->callback)
    source->callback();
}

void MainLoop::DispatchIo(void* data, int, uint32_t) {
  Dispatch(data);
}
void MainLoop::DispatchTimer(void* data, uint64_t) {
  Dispatch(data);
}
void MainLoop::DispatchSignal(void* data, int) {
  Dispatch(data);
}
void MainLoop::DispatchEvent(void* data, uint64_t) {
  Dispatch(data);
}

int MainLoop::AddTimer(uint32_t firstMs, uint32_t periodMs, Callback callback) {
  auto source = std::unique_ptr<Source>(new Source{this, mNextId++, nullptr, std::move(callback)});
  source->source = pw_loop_add_timer(Loop(), DispatchTimer, source.get());
  // Stored first, because RestartTimer() finds the timer by its id.
  const int id = Keep(std::move(source));
  RestartTimer(id, firstMs, periodMs);
  return id;
}

void MainLoop::RestartTimer(int id, uint32_t firstMs, uint32_t periodMs) {
  auto found = mSources.find(id);
  if (found == mSources.end())
    return;
  // A zero value would disarm the timer: the first expiry comes after at least a nanosecond.
  timespec first = Milliseconds(firstMs);
  if (first.tv_sec == 0 && first.tv_nsec == 0)
    first.tv_nsec = 1;
  // A zero period stays zero and means a single expiry: 20 and 0 fire once after 20 ms, and the
  // source stays until Remove().
  timespec period = Milliseconds(periodMs);
  pw_loop_update_timer(Loop(), found->second->source, &first, &period, false);
}

int MainLoop::AddFd(int fd, Callback callback) {
  auto source = std::unique_ptr<Source>(new Source{this, mNextId++, nullptr, std::move(callback)});
  // The false leaves the descriptor open when the source is destroyed; closing it is the caller's
  // job. Errors and hang-ups run the callback too.
  source->source = pw_loop_add_io(Loop(), fd, SPA_IO_IN | SPA_IO_ERR | SPA_IO_HUP, false,
                                  DispatchIo, source.get());
  return Keep(std::move(source));
}

int MainLoop::AddSignal(int signal, Callback callback) {
  auto source = std::unique_ptr<Source>(new Source{this, mNextId++, nullptr, std::move(callback)});
  source->source = pw_loop_add_signal(Loop(), signal, DispatchSignal, source.get());
  return Keep(std::move(source));
}

MainLoop::Waker MainLoop::AddWakeup(Callback callback) {
  auto source = std::unique_ptr<Source>(new Source{this, mNextId++, nullptr, std::move(callback)});
  source->source = pw_loop_add_event(Loop(), DispatchEvent, source.get());
  Waker waker;
  waker.loop = Loop();
  waker.source = source->source;
  // The id is dropped, so this source lives until the loop is destroyed, and the waker's pointers
  // are good just as long.
  Keep(std::move(source));
  return waker;
}

void MainLoop::Remove(int id) {
  auto found = mSources.find(id);
  if (found == mSources.end())
    return;
  pw_loop_destroy_source(Loop(), found->second->source);
  mReleased.push_back(std::move(found->second));
  mSources.erase(found);
}
