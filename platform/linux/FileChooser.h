#pragma once
// The editor's file chooser on Linux, where the window system offers none: zenity, else kdialog,
// started as a child process from an argument vector, so that no shell ever sees the file name,
// while the host's main loop goes on. The chosen path comes back on the child's standard output.

#include <sys/types.h>

#include <string>

class FileChooser {
public:
  enum Outcome { kNone, kRunning, kChosen, kNothingChosen };

  FileChooser() = default;
  // Main thread: ends a running chooser.
  ~FileChooser();

  // Main thread: starts the first chooser program found on PATH in directory (the home folder
  // when empty), offering the files whose extensions the space-separated list names. False when
  // none could be started.
  bool Start(const char* directory, const char* extensions);
  bool IsRunning() const { return mPid > 0; }
  // Main thread, never blocks: kRunning while the chooser runs; once it has ended, kChosen (the
  // path in Path()) or kNothingChosen, after which the chooser is kNone again.
  Outcome Poll();
  const std::string& Path() const { return mPath; }
  // Main thread: ends a running chooser and its children.
  void End();

  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

private:
  // Reads what is waiting on the output pipe.
  void Drain();
  void CloseOutput();

  pid_t mPid = -1;
  int mOutput = -1;
  std::string mText;
  std::string mPath;
};
