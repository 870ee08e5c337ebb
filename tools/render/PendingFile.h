#pragma once
// A file written beside its destination under a temporary name and renamed over it only once it
// is complete, so that a failed or interrupted run leaves the destination as it was and no
// temporary file behind.

#include <csignal>
#include <string>

// The signals that end a run and on which its temporary files are removed first.
constexpr int kRemovalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                                   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

class PendingFile {
public:
  PendingFile() = default;
  ~PendingFile(); // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Create(const std::string& destination, std::string& error);
  int Fd() const { return mFd; }
  // Flushes the data to disk and renames the temporary file over the destination.
  bool Commit(std::string& error);

private:
  void Discard();

  std::string mDestination;
  std::string mTemporary;
  int mFd = -1;
  int mSlot = -1;
};

// Whether both paths name one existing file, through symbolic or hard links.
bool SameFile(const std::string& a, const std::string& b);
