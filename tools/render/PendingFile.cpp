/*
 * Writes a file under a hidden temporary name in the destination's folder and renames it into
 * place on Commit. Each temporary name is also entered in a small global table, from which a
 * signal handler unlinks whatever is still pending. Discard undoes a file that was not committed,
 * and the destructor calls it.
 */
#include "tools/render/PendingFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files that a signal must not leave behind; plain arrays, since the handler may only
// call async-signal-safe functions.
const int kSlots = 4;
char gPending[kSlots][PATH_MAX];
volatile sig_atomic_t gUsed[kSlots];

// Any thread, on one of kRemovalSignals: removes the temporary files, then dies of the signal.
void RemovePendingAndDie(int signal) {
  for (int i = 0; i < kSlots; ++i)
    if (gUsed[i])
      unlink(gPending[i]);
  // With the default action restored, the raised signal ends the process, and its parent sees
  // which signal it was.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

int Register(const std::string& path) {
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    for (int signal : kRemovalSignals)
      std::signal(signal, RemovePendingAndDie);
    handlersInstalled = true;
  }
  for (int i = 0; i < kSlots; ++i)
    if (!gUsed[i] && path.size() < PATH_MAX) {
      std::memcpy(gPending[i], path.c_str(), path.size() + 1);
      // Set only after the whole name is copied, as the handler reads the name once this is 1.
      gUsed[i] = 1;
      return i;
    }
  // No slot was free or the path too long; Unregister ignores the -1.
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0)
    gUsed[slot] = 0;
}

std::string Reason() {
  return std::strerror(errno);
}

} // namespace

PendingFile::~PendingFile() {
  Discard();
}

void PendingFile::Discard() {
  if (mFd >= 0)
    close(mFd);
  if (!mTemporary.empty())
    unlink(mTemporary.c_str());
  Unregister(mSlot);
  mFd = -1;
  mSlot = -1;
  mTemporary.clear();
}

bool PendingFile::Create(const std::string& destination, std::string& error) {
  mDestination = destination;
  struct stat st;
  if (lstat(destination.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replacing the link itself would cut it; the file it names is what the user means.
    char target[PATH_MAX];
    if (!realpath(destination.c_str(), target)) {
      error = "cannot follow the link " + destination + ": " + Reason();
      return false;
    }
    mDestination = target;
  }
  const bool exists = stat(mDestination.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    error = mDestination + " is not a regular file";
    return false;
  }
  // The temporary file shares the folder because rename cannot cross file systems. "mix/take.wav"
  // gives "mix/.take.wav.XXXXXX". Without a slash, npos + 1 wraps to 0, so the whole name is used
  // after "./".
  const size_t slash = mDestination.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : mDestination.substr(0, slash + 1);
  std::string pattern = folder + "." + mDestination.substr(slash + 1) + ".XXXXXX";
  mFd = mkstemp(&pattern[0]);
  if (mFd < 0) {
    error = "cannot write beside " + mDestination + ": " + Reason();
    return false;
  }
  mTemporary = pattern;
  mSlot = Register(mTemporary);
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is put straight back. A mask of 022 gives 0644,
    // where mkstemp alone would leave 0600.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(mFd, mode);
  return true;
}

bool PendingFile::Commit(std::string& error) {
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (fsync(mFd) != 0 || close(mFd) != 0) {
    mFd = -1;
    error = "cannot write " + mDestination + ": " + Reason();
    Discard();
    return false;
  }
  mFd = -1;
  if (rename(mTemporary.c_str(), mDestination.c_str()) != 0) {
    // The message is built before Discard, whose unlink could change errno.
    error = "cannot replace " + mDestination + ": " + Reason();
    Discard();
    return false;
  }
  // The temporary name no longer exists; clearing it keeps Discard from unlinking it.
  mTemporary.clear();
  Unregister(mSlot);
  mSlot = -1;
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  // Device and inode together identify a file; a path that does not exist makes the answer false.
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
