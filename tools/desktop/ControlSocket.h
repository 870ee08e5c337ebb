#pragma once
// One instance per user: a lock and a socket in $XDG_RUNTIME_DIR (private to the user). The
// running instance answers one-line commands ("show DISPLAY", "quit", "status", "state PATH") on
// the socket; each side checks that the other runs as the same user.

#include "tools/desktop/MainLoop.h"

#include <functional>
#include <string>
#include <sys/types.h>

// $XDG_RUNTIME_DIR/quillmoor.socket, or empty (with the reason) when the variable is missing or
// names no private folder of this user.
std::string ControlSocketPath(std::string& error);

// Sends command to the running instance and returns its reply. False when none answers, with the
// reason in error.
bool SendControlCommand(const std::string& command, std::string& reply, std::string& error);

class ControlServer {
public:
  // handler runs on the main thread with the command line and the client's pid; what it returns
  // is the reply.
  using Handler = std::function<std::string(const std::string& command)>;
  ControlServer(MainLoop& loop, Handler handler);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Takes the instance lock and listens. False when another instance holds the lock (its pid in
  // *owner when known) or the socket cannot be made, with the reason in error.
  bool Start(std::string& error, pid_t* owner);

private:
  void Accept();

  MainLoop& mLoop;
  Handler mHandler;
  int mLockFd = -1;
  int mListenFd = -1;
  int mSource = 0;
  std::string mPath;
};
