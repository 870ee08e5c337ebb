#pragma once
// PipeWire's main loop as the program's only event loop: the graph's events, the plug-in's timers
// and descriptors, the X connection, the control socket and signals are all served on it, on the
// thread that runs it (the plug-in's main thread).

#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class MainLoop {
public:
  using Callback = std::function<void()>;

  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  pw_loop* Loop() const;
  void Run();
  void Quit();

  // Main thread. A source removed from inside any callback is released once that callback is
  // done. Ids are never 0.
  int AddTimer(uint32_t firstMs, uint32_t periodMs, Callback callback); // periodMs 0: once
  void RestartTimer(int id, uint32_t firstMs, uint32_t periodMs);
  int AddFd(int fd, Callback callback); // readable, error or hang-up
  int AddSignal(int signal, Callback callback);
  // An event that any thread may raise through its Waker (real-time safe: one write to an
  // eventfd); the callback runs on the main thread. Never removed before the loop ends.
  struct Waker {
    pw_loop* loop = nullptr;
    spa_source* source = nullptr;
    void Wake() const {
      if (source)
        pw_loop_signal_event(loop, source);
    }
  };
  Waker AddWakeup(Callback callback);
  void Remove(int id);

private:
  struct Source {
    MainLoop* owner;
    int id;
    spa_source* source;
    Callback callback;
  };
  static void Dispatch(void* data);
  static void DispatchIo(void* data, int fd, uint32_t mask);
  static void DispatchTimer(void* data, uint64_t expirations);
  static void DispatchSignal(void* data, int signal);
  static void DispatchEvent(void* data, uint64_t count);
  int Keep(std::unique_ptr<Source> source);

  pw_main_loop* mLoop;
  std::map<int, std::unique_ptr<Source>> mSources;
  std::vector<std::unique_ptr<Source>> mReleased;
  int mNextId = 1;
};
