// Driving the quillmoor program as a user and a desktop do: child processes with the test's
// environment (the graph of support/with-pipewire), their output in files, PipeWire's own
// pw-play and pw-record for the audio, quillmoor-render for what the audio must be.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

using Env = std::map<std::string, std::string>;

struct Finished {
  int status = -1; // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv to its end (at most timeoutMs; then it is killed).
Finished RunProgram(const std::vector<std::string>& argv, const Env& env = {},
                    int timeoutMs = 30000);

// A program left running; its output goes to files beside the test's output.
class Running {
public:
  Running(const std::vector<std::string>& argv, const Env& env = {});
  ~Running(); // killed if still running
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  pid_t Pid() const { return mPid; }
  void Signal(int signal);
  // Waits for the end (at most timeoutMs, then kills); the status as Finished has it.
  int Wait(int timeoutMs = 10000);
  std::string Err() const;

private:
  pid_t mPid = -1;
  int mStatus = -1;
  std::string mErrPath;
};

// Polls until done() holds or timeoutMs passes; done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// White noise, stereo float, 48 kHz, reproducible.
void WriteNoise(const std::string& path, long frames, float amplitude);
// Both channels interleaved; empty when unreadable.
std::vector<float> ReadInterleaved(const std::string& path, int* rate = nullptr);

struct Comparison {
  double residualDb = 0.0; // error energy against the reference's, over the aligned windows
  int slips = 0;           // windows whose lag changed (the recording lost or gained a quantum)
  int windows = 0;
  long lag = 0; // frames of the recording before the reference starts
};
// The recording against the reference, aligned as a whole and then window by window.
bool CompareRecording(const std::vector<float>& recorded, const std::vector<float>& reference,
                      Comparison& result, std::string& why);
// RMS level of a stereo signal's frames that are not silent, in dBFS.
double ActiveLevelDb(const std::vector<float>& samples);

struct Sounding {
  long frames = 0;     // from the first frame that is not silent to the last
  long longestGap = 0; // the longest run of silent frames between them
};
Sounding SoundingOf(const std::vector<float>& samples);
