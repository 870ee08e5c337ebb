#include "platform/linux/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

// Runs xdg-open as a grandchild: the child that posix_spawn makes is a shell-less launcher that
// exits at once, so the host is left with no child to reap, whatever its SIGCHLD handling.
bool SpawnDetached(const char* text) {
  // "setsid -f" forks the program off and returns; the launcher is reaped here.
  char setsid[] = "setsid";
  char fork[] = "-f";
  char program[] = "xdg-open";
  char* argv[] = {setsid, fork, program, const_cast<char*>(text), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, setsid, nullptr, nullptr, argv, environ) != 0)
    return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether PATH names an executable program; the launcher itself cannot report a missing one.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path)
    return false;
  for (const char* p = path;;) {
    const char* end = p;
    while (*end && *end != ':')
      ++end;
    const std::string folder = end > p ? std::string(p, end) : std::string(".");
    if (access((folder + "/" + program).c_str(), X_OK) == 0)
      return true;
    if (!*end)
      return false;
    p = end + 1;
  }
}

} // namespace

bool OpenWithDesktop(const char* text) {
  if (!text || !*text || text[0] == '-')
    return false;
  return OnPath("xdg-open") && SpawnDetached(text);
}
