/*
 * Chooses between three ways to an output: a PendingFile for regular files, a descriptor written
 * directly, or an unnamed spool file copied to a pipe at the end. Create settles the way, the
 * writer then uses Fd, and Commit completes the output. A negative mDirect stands for the
 * PendingFile way.
 */
#include "tools/render/OutputTarget.h"

#include "tools/render/FileTypes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason() {
  return std::strerror(errno);
}

// A file with no name, gone when closed, whatever ends the run.
int UnnamedTemporary() {
  const char* folder = std::getenv("TMPDIR");
  if (!folder || !*folder)
    folder = "/tmp";
  // O_TMPFILE needs support from the file system; where it fails, a named file is made and
  // unlinked at once, which leaves only the descriptor.
  const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0)
    return fd;
  std::string pattern = std::string(folder) + "/quillmoor-render-XXXXXX";
  const int named = mkstemp(&pattern[0]);
  if (named >= 0)
    unlink(pattern.c_str());
  return named;
}

} // namespace

bool WritesDirectly(const std::string& destination) {
  struct stat st;
  return IsStandardOutput(destination) ||
         (stat(destination.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

OutputTarget::~OutputTarget() {
  if (mSpool >= 0)
    close(mSpool);
  if (mOwnsDirect && mDirect >= 0)
    close(mDirect);
}

bool OutputTarget::Create(const std::string& destination, int format, std::string& error) {
  mName = IsStandardOutput(destination) ? "standard output" : destination;
  struct stat st;
  if (IsStandardOutput(destination)) {
    if (isatty(STDOUT_FILENO)) {
      error = "standard output is a terminal; send it into a pipe or a file, or name OUTPUT";
      return false;
    }
    // mOwnsDirect stays false, so neither Commit nor the destructor closes standard output.
    mDirect = STDOUT_FILENO;
  } else if (stat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = destination + " is a folder; name a file, or give -o " + destination + " for a batch";
    return false;
  } else if (stat(destination.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // No O_CREAT or O_TRUNC: the device or FIFO already exists.
    mDirect = open(destination.c_str(), O_WRONLY | O_CLOEXEC);
    mOwnsDirect = mDirect >= 0;
    if (mDirect < 0) {
      error = "cannot write " + destination + ": " + Reason();
      return false;
    }
  } else {
    return mPending.Create(destination, error);
  }
  // lseek fails on a pipe, which makes it the test for one. Standard output redirected to a file
  // can seek and needs no spool.
  if (lseek(mDirect, 0, SEEK_CUR) < 0 && !StreamsToPipe(format)) {
    mSpool = UnnamedTemporary();
    if (mSpool < 0) {
      error = "cannot make a temporary file for " + mName + ": " + Reason();
      return false;
    }
  }
  return true;
}

bool OutputTarget::CopySpool(std::string& error) {
  char buffer[1 << 16];
  // The writer left the position wherever it finished, so the copy has to rewind first.
  if (lseek(mSpool, 0, SEEK_SET) != 0) {
    error = "cannot read back the temporary file for " + mName + ": " + Reason();
    return false;
  }
  for (;;) {
    const ssize_t n = read(mSpool, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      error = "cannot read back the temporary file for " + mName + ": " + Reason();
      return false;
    }
    if (n == 0)
      return true;
    // A pipe may accept only part of the buffer, so the rest is offered again from done onwards.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(mDirect, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0) {
        error = "cannot write " + mName + ": " + Reason();
        return false;
      }
      done += w;
    }
  }
}

bool OutputTarget::Commit(std::string& error) {
  if (mDirect < 0)
    return mPending.Commit(error);
  if (mSpool >= 0 && !CopySpool(error))
    return false;
  // Closing can still report a failed write. mDirect is cleared either way, so that the destructor
  // does not close the number again.
  if (mOwnsDirect && close(mDirect) != 0) {
    mDirect = -1;
    error = "cannot write " + mName + ": " + Reason();
    return false;
  }
  if (mOwnsDirect)
    mDirect = -1;
  return true;
}
