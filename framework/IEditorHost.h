#pragma once
// What the editor's window needs from the host's main loop: a repeating timer and a watched file
// descriptor, both calling back on the host's main thread, and a log for what goes wrong. The host
// binding implements it; the window layer uses it, so that the plug-in runs no thread of its own.

#include <cstdint>

class IEditorHostClient {
public:
  // Main thread: the timer fired.
  virtual void OnHostTimer() = 0;
  // Main thread: the watched descriptor is readable, or in error.
  virtual void OnHostFd() = 0;

protected:
  ~IEditorHostClient() = default;
};

class IEditorHost {
public:
  // Main thread, all. One timer at a time; false when the host refuses it.
  virtual bool StartEditorTimer(uint32_t periodMs, IEditorHostClient* client) = 0;
  virtual void StopEditorTimer() = 0;
  // One descriptor at a time, watched for reading; false when the host cannot watch it (the
  // timer then has to do).
  virtual bool WatchEditorFd(int fd, IEditorHostClient* client) = 0;
  virtual void UnwatchEditorFd() = 0;
  // A fault of the window system worth a line in the host's log.
  virtual void LogEditorProblem(const char* message) = 0;

protected:
  ~IEditorHost() = default;
};
