/*
 * Both ends of a per-user command channel over a Unix stream socket. The server side takes an
 * flock on a lock file, which decides who is the running instance, then binds the socket and has
 * the main loop call Accept when a client connects. The client side connects, sends one line and
 * collects the reply until the server closes. Both derive the socket path from the same function
 * and check the peer's uid before exchanging any text.
 */
#include "tools/desktop/ControlSocket.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A command with the longest path the system takes ("state PATH").
const size_t kMaxCommand = PATH_MAX + 64;
const int kClientTimeoutMs = 3000;

// The kernel records these credentials for the connection, so the check does not rest on anything
// the peer sends.
bool SameUser(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero that the memset provides: with Linux's
  // 108-byte sun_path, 107 characters fit and 108 are refused rather than truncated.
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

// Reads until a line break, the peer's end, or the deadline; what came.
std::string ReadLine(int fd, size_t limit) {
  std::string text;
  char buffer[256];
  // The limit is tested before each read, so the result can exceed it by up to 255 bytes.
  while (text.size() < limit) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, kClientTimeoutMs) <= 0)
      break;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(buffer, size_t(got));
    if (text.find('\n') != std::string::npos)
      break;
  }
  return text;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a peer that has gone away into an error return; without it SIGPIPE would
    // end the process by default.
    const ssize_t put = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return;
    done += size_t(put);
  }
}

// The path must end in ".socket": "/run/user/1000/quillmoor.socket" gives
// "/run/user/1000/quillmoor.lock".
std::string LockPath(const std::string& socketPath) {
  return socketPath.substr(0, socketPath.size() - std::strlen(".socket")) + ".lock";
}

} // namespace

std::string ControlSocketPath(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') {
    error = "XDG_RUNTIME_DIR is not set";
    return "";
  }
  struct stat st;
  // No group or other permission bit may be set: 0700 passes, while 0750 leaves 050 and is
  // refused.
  if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0) {
    error = std::string("XDG_RUNTIME_DIR (") + runtime + ") is not a private folder of this user";
    return "";
  }
  return std::string(runtime) + "/quillmoor.socket";
}

bool SendControlCommand(const std::string& command, std::string& reply, std::string& error) {
  const std::string path = ControlSocketPath(error);
  sockaddr_un address;
  if (path.empty())
    return false;
  if (!FillAddress(path, address)) {
    error = "the socket's path is too long";
    return false;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = "no instance is running";
    if (fd >= 0)
      close(fd);
    return false;
  }
  if (!SameUser(fd)) {
    error = "the socket " + path + " belongs to another user";
    close(fd);
    return false;
  }
  WriteAll(fd, command + "\n");
  // Ends only the sending direction; the reply can still be read.
  shutdown(fd, SHUT_WR);
  reply.clear();
  // ReadLine returns after a chunk that holds a line break, so a reply of several lines takes
  // several calls. An empty part means the server closed or stayed silent for the timeout.
  for (;;) {
    const std::string part = ReadLine(fd, 65536);
    if (part.empty())
      break;
    reply += part;
  }
  close(fd);
  return true;
}

ControlServer::ControlServer(MainLoop& loop, Handler handler)
    : mLoop(loop), mHandler(std::move(handler)) {}

// The lock goes last: while it is held no other instance can bind a new socket at this path, so
// the unlink removes only this one's.
ControlServer::~ControlServer() {
  if (mSource)
    mLoop.Remove(mSource);
  if (mListenFd >= 0) {
    close(mListenFd);
    unlink(mPath.c_str());
  }
  if (mLockFd >= 0)
    close(mLockFd);
}

bool ControlServer::Start(std::string& error, pid_t* owner) {
  mPath = ControlSocketPath(error);
  if (mPath.empty())
    return false;
  const std::string lockPath = LockPath(mPath);
  mLockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mLockFd < 0) {
    error = "cannot open " + lockPath + ": " + std::strerror(errno);
    return false;
  }
  // The lock lives as long as the open descriptor, so the kernel drops it even when the process
  // crashes, and a leftover lock file blocks nobody. LOCK_NB makes a second instance fail at once
  // instead of waiting.
  if (flock(mLockFd, LOCK_EX | LOCK_NB) != 0) {
    // One byte stays zero to terminate the text for atoi; *owner is untouched when the file is
    // empty.
    char text[32] = {};
    if (owner && read(mLockFd, text, sizeof text - 1) > 0)
      *owner = pid_t(std::atoi(text));
    close(mLockFd);
    mLockFd = -1;
    error = "already running";
    return false;
  }
  // The pid only serves a second instance's message: a failure to write it changes nothing.
  if (ftruncate(mLockFd, 0) == 0)
    dprintf(mLockFd, "%d\n", int(getpid()));
  sockaddr_un address;
  if (!FillAddress(mPath, address)) {
    error = "the socket's path is too long";
    return false;
  }
  // The lock is held: a socket left behind by an instance that died is stale.
  unlink(mPath.c_str());
  // Accept loops until accept4 fails, so the listener must be non-blocking, or the main loop would
  // hang once the queue is empty.
  mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (mListenFd < 0 ||
      bind(mListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(mListenFd, 8) != 0) {
    error = "cannot listen on " + mPath + ": " + std::strerror(errno);
    return false;
  }
  chmod(mPath.c_str(), 0600);
  mSource = mLoop.AddFd(mListenFd, [this] { Accept(); });
  return true;
}

// Main thread: one short command per connection; a client that says nothing times out.
void ControlServer::Accept() {
  for (;;) {
    const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      return;
    if (SameUser(fd)) {
      std::string command = ReadLine(fd, kMaxCommand);
      const size_t end = command.find('\n');
      // Without its line break a command may be cut short: a shorter path names another file.
      if (end != std::string::npos) {
        // Drops the line break and whatever follows it: "quit\nstatus\n" runs only "quit".
        command.resize(end);
        WriteAll(fd, mHandler(command));
      } else {
        WriteAll(fd, "error: the command was cut short\n");
      }
    }
    // Closing marks the end of the reply for the client, which reads until then.
    close(fd);
  }
}
