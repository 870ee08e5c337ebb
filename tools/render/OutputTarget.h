#pragma once
// Where an output goes. A regular file (or a new name) is written through a PendingFile and
// replaces the destination only when complete. "-" is standard output; a destination that exists
// and is no regular file (/dev/null, a FIFO, a terminal) is written directly, with no file beside
// it. A pipe takes the bytes as they come when the format streams (StreamsToPipe); any other
// format is put together in an unnamed temporary file and copied to the pipe once complete.

#include "tools/render/PendingFile.h"

#include <string>

class OutputTarget {
public:
  OutputTarget() = default;
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  // format is libsndfile's, to tell whether a pipe can take it as it is written.
  bool Create(const std::string& destination, int format, std::string& error);
  int Fd() const { return mSpool >= 0 ? mSpool : mDirect >= 0 ? mDirect : mPending.Fd(); }
  // Whether the destination is written as the render goes, so that a failure leaves a part.
  bool Direct() const { return mDirect >= 0 && mSpool < 0; }
  bool Commit(std::string& error);

private:
  bool CopySpool(std::string& error);

  std::string mName;
  PendingFile mPending;
  int mDirect = -1;
  bool mOwnsDirect = false;
  int mSpool = -1;
};

// Whether the output names standard output.
inline bool IsStandardOutput(const std::string& destination) {
  return destination == "-";
}

// Whether the output is standard output or an existing file that is no regular file or folder.
bool WritesDirectly(const std::string& destination);
