#include "platform/linux/FileChooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// Far more than the longest path the editor accepts; the rest of a longer output is discarded.
constexpr size_t kMaxOutputBytes = 4096;

// "csv txt" -> "*.csv *.txt *.CSV *.TXT": measurement programs write either case.
std::string Patterns(const char* extensions) {
  std::vector<std::string> lower, upper;
  std::istringstream words(extensions ? extensions : "");
  for (std::string word; words >> word;) {
    lower.push_back("*." + word);
    std::string up = word;
    for (char& c : up)
      if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    upper.push_back("*." + up);
  }
  std::string patterns;
  for (const std::vector<std::string>* list : {&lower, &upper})
    for (const std::string& pattern : *list)
      patterns += (patterns.empty() ? "" : " ") + pattern;
  return patterns.empty() ? "*" : patterns;
}

// Where the chooser starts: directory, else the home folder, else the working folder.
std::string StartFolder(const char* directory) {
  if (directory && directory[0])
    return directory;
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? home : ".";
}

std::vector<std::string> ZenityArguments(const std::string& folder, const std::string& patterns) {
  return {"zenity",
          "--file-selection",
          "--title=Open a headphone response",
          "--filename=" + folder + "/",
          "--file-filter=Headphone responses | " + patterns,
          "--file-filter=All files | *"};
}

std::vector<std::string> KdialogArguments(const std::string& folder, const std::string& patterns) {
  return {"kdialog",           "--title", "Open a headphone response",
          "--getopenfilename", folder,    patterns + "|Headphone responses"};
}

// The child of posix_spawnp with its output on a new pipe; 0 or the error that stopped it.
int Spawn(const std::vector<std::string>& arguments, pid_t* pid, int* output) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    return errno;
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The host's own descriptors are none of the chooser's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The chooser gets its own process group, so ending it also ends what it started, and the
  // signal state a host may have changed (an ignored SIGPIPE, a blocked mask) is not inherited.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  const int error = posix_spawnp(pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (error != 0) {
    close(pipeEnds[0]);
    return error;
  }
  *output = pipeEnds[0];
  return 0;
}

} // namespace

FileChooser::~FileChooser() {
  End();
}

bool FileChooser::Start(const char* directory, const char* extensions) {
  if (IsRunning())
    return false;
  mText.clear();
  mPath.clear();
  const std::string folder = StartFolder(directory);
  const std::string patterns = Patterns(extensions);
  for (const std::vector<std::string>& arguments :
       {ZenityArguments(folder, patterns), KdialogArguments(folder, patterns)}) {
    if (Spawn(arguments, &mPid, &mOutput) == 0)
      return true;
    mPid = -1;
  }
  return false;
}

void FileChooser::Drain() {
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(mOutput, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    const size_t room = kMaxOutputBytes - std::min(mText.size(), kMaxOutputBytes);
    mText.append(buffer, std::min(size_t(n), room));
  }
}

void FileChooser::CloseOutput() {
  if (mOutput >= 0)
    close(mOutput);
  mOutput = -1;
}

FileChooser::Outcome FileChooser::Poll() {
  if (!IsRunning())
    return kNone;
  Drain();
  int status = 0;
  const pid_t reaped = waitpid(mPid, &status, WNOHANG);
  if (reaped == 0 || (reaped < 0 && errno == EINTR))
    return kRunning;
  // A host that ignores SIGCHLD has its children reaped for it: the status is gone, the output
  // says enough.
  const bool succeeded = reaped < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  mPid = -1;
  Drain();
  CloseOutput();
  if (!mText.empty() && mText.back() == '\n')
    mText.pop_back();
  if (!succeeded || mText.empty() || mText.find('\0') != std::string::npos)
    return kNothingChosen;
  mPath = mText;
  return kChosen;
}

void FileChooser::End() {
  if (IsRunning()) {
    kill(-mPid, SIGTERM);
    // A moment to close its window; then it is stopped for good.
    bool reaped = false;
    for (int i = 0; i < 20 && !reaped; ++i) {
      reaped = waitpid(mPid, nullptr, WNOHANG) != 0;
      const timespec tick{0, 10 * 1000 * 1000};
      if (!reaped)
        nanosleep(&tick, nullptr);
    }
    if (!reaped) {
      kill(-mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    mPid = -1;
  }
  CloseOutput();
}
