/*
 * Runs programs for the desktop tests and measures the audio they record. RunProgram and Running
 * both launch through Start and collect the exit through WaitPid; the first waits and returns the
 * captured output, the second leaves the program running until Wait or the destructor. The audio
 * helpers work on interleaved stereo floats: WriteNoise makes a test file, ReadInterleaved loads
 * one, and CompareRecording lines a recording up with its reference and follows it across lost or
 * gained frames.
 */
#include "tests/desktop/DesktopRun.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX has the program declare this itself.
extern char** environ;

namespace {

// The process id keeps test programs running side by side apart, the counter the files within one
// of them.
std::string TempPath(const char* what) {
  static int counter = 0;
  return std::string(QUILLMOOR_TEST_OUTPUT) + "/desktop-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + "." + what;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child gets this process's environment with env laid over it; an empty value removes the
// variable instead of setting it to nothing. The program is looked up on the PATH of this process,
// not on one given in env.
pid_t Start(const std::vector<std::string>& argv, const Env& env, const std::string& outPath,
            const std::string& errPath) {
  Env all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq)
      all[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  for (const auto& entry : env) {
    if (entry.second.empty())
      all.erase(entry.first);
    else
      all[entry.first] = entry.second;
  }
  std::vector<std::string> envText;
  for (const auto& entry : all)
    envText.push_back(entry.first + "=" + entry.second);
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int none = open("/dev/null", O_RDONLY);
  dup2(none, 0);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> args, envp;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : envText)
    envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
  // Reached only when the exec fails; 127 is the shell's code for that. _exit skips the exit
  // handlers and buffered output copied from the parent.
  _exit(127);
}

// A signal gives 128 plus its number, as in a shell: SIGKILL gives 137. The result is never
// negative, so a negative mStatus can mean "not collected yet".
int Decode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Past the timeout the child is killed and collected, so no process is left behind and the caller
// usually sees 137.
int WaitPid(pid_t pid, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return Decode(status);
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return Decode(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace

// Output goes to files, not pipes, so a program that prints a lot cannot block on a full pipe
// while this only waits.
Finished RunProgram(const std::vector<std::string>& argv, const Env& env, int timeoutMs) {
  const std::string outPath = TempPath("out"), errPath = TempPath("err");
  Finished done;
  done.status = WaitPid(Start(argv, env, outPath, errPath), timeoutMs);
  done.out = Slurp(outPath);
  done.err = Slurp(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return done;
}

Running::Running(const std::vector<std::string>& argv, const Env& env) : mErrPath(TempPath("err")) {
  mPid = Start(argv, env, "/dev/null", mErrPath);
}

Running::~Running() {
  // A failed fork leaves -1 in mPid, which kill would take as every process it may signal.
  if (mStatus < 0 && mPid > 0) {
    kill(mPid, SIGKILL);
    WaitPid(mPid, 5000);
  }
  unlink(mErrPath.c_str());
}

void Running::Signal(int signal) {
  // Once the child has been collected, its process id may belong to another program.
  if (mStatus < 0)
    kill(mPid, signal);
}

int Running::Wait(int timeoutMs) {
  // A child can be collected only once, so later calls return the stored status. Running out of
  // time here ends the program.
  if (mStatus < 0)
    mStatus = WaitPid(mPid, timeoutMs);
  return mStatus;
}

std::string Running::Err() const {
  return Slurp(mErrPath);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the clock, so even a timeout of 0 checks once.
    if (done())
      return true;
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void WriteNoise(const std::string& path, long frames, float amplitude) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> samples(size_t(frames) * 2);
  uint32_t state = 12345;
  for (float& s : samples) {
    // The fixed seed makes the same noise on each run. The upper 24 bits, which a float holds
    // exactly, are scaled from 0..2^24-1 to -1 up to just under 1.
    state = state * 1664525u + 1013904223u;
    s = amplitude * (float(state >> 8) / float(1 << 23) - 1.0f);
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

// Returns an empty vector, with rate untouched, if the file cannot be opened or is not stereo.
std::vector<float> ReadInterleaved(const std::string& path, int* rate) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file || info.channels != 2) {
    if (file)
      sf_close(file);
    return {};
  }
  std::vector<float> samples(size_t(info.frames) * 2);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  if (rate)
    *rate = info.samplerate;
  return samples;
}

namespace {

const long kWindowFrames = 4800; // 0.1 s
const long kSlipSearch = 8192;   // the largest quantum a slip can be
const size_t kSettleWindows = 2; // windows after a slip's that may still hide its new lag

// Reference frame i is compared with recorded frame i + lag, so a positive lag means the recording
// is late. Frames outside the recording count as silence.
double WindowError(const std::vector<float>& rec, const std::vector<float>& ref, long lag,
                   long start, long frames, double* energy) {
  double error = 0.0, power = 0.0;
  for (long i = start; i < start + frames; ++i) {
    const long r = i + lag;
    for (int c = 0; c < 2; ++c) {
      const double want = ref[size_t(i) * 2 + c];
      const double got = (r >= 0 && size_t(r) * 2 + c < rec.size()) ? rec[size_t(r) * 2 + c] : 0.0;
      error += (got - want) * (got - want);
      power += want * want;
    }
  }
  if (energy)
    *energy = power;
  return error;
}

} // namespace

// windows and slips are counted up from the values the caller passes in.
bool CompareRecording(const std::vector<float>& recorded, const std::vector<float>& reference,
                      Comparison& result, std::string& why) {
  const long recFrames = long(recorded.size() / 2), refFrames = long(reference.size() / 2);
  auto firstSound = [](const std::vector<float>& s) {
    for (size_t i = 0; i < s.size(); ++i)
      if (std::fabs(s[i]) > 1e-7f)
        return long(i / 2);
    return -1L;
  };
  const long recStart = firstSound(recorded), refStart = firstSound(reference);
  if (recStart < 0 || refStart < 0) {
    why = "the recording or the reference is silent";
    return false;
  }
  // The whole: where the sound starts, refined over a few frames.
  long lag = recStart - refStart;
  double best = -1.0;
  // A quiet first sample can pass the threshold in one signal and not in the other, so the nine
  // lags around the estimate are tried.
  for (long l = lag - 4; l <= lag + 4; ++l) {
    const double e = WindowError(recorded, reference, l, refStart, kWindowFrames, nullptr);
    if (best < 0 || e < best) {
      best = e;
      result.lag = l;
    }
  }
  lag = result.lag;
  double error = 0.0, power = 0.0;
  // Windows that missed at the lag so far and whose tails showed no other: errors, unless a
  // slip is verified within kSettleWindows more (a gap of silence over a tail, or a filter still
  // ringing from it, hides the new lag there).
  struct Missed {
    double error, energy;
  };
  std::vector<Missed> missed;
  auto countMissed = [&] {
    for (const Missed& m : missed) {
      error += m.error;
      power += m.energy;
      ++result.windows;
    }
    missed.clear();
  };
  for (long start = refStart; start + kWindowFrames <= refFrames; start += kWindowFrames) {
    if (start + lag + kWindowFrames > recFrames)
      break;
    double energy = 0.0;
    double e = WindowError(recorded, reference, lag, start, kWindowFrames, &energy);
    if (e > energy * 1e-8) {
      // A slip: the recording lost or gained frames in this window. Its end shows the new lag;
      // the window itself holds frames of both and is left out.
      const long tail = start + kWindowFrames - 256;
      long found = lag;
      double foundError = WindowError(recorded, reference, lag, tail, 256, nullptr);
      // Only a strictly smaller error replaces the current lag, so a silent tail that fits
      // everywhere does not fake a slip.
      for (long l = lag - kSlipSearch; l <= lag + kSlipSearch; ++l) {
        const double le = WindowError(recorded, reference, l, tail, 256, nullptr);
        if (le < foundError) {
          found = l;
          foundError = le;
        }
      }
      const bool verified =
          found != lag &&
          WindowError(recorded, reference, found, tail, 256, nullptr) * kWindowFrames <
              energy * 1e-7;
      if (verified) {
        ++result.slips;
        lag = found;
        missed.clear();
        continue;
      }
      // Two misses are held back. If a slip is verified in the third window, all three are left
      // out; if that window matches at the old lag or misses too, the held ones count as errors.
      if (missed.size() < kSettleWindows) {
        missed.push_back({e, energy});
        continue;
      }
    }
    countMissed();
    error += e;
    power += energy;
    ++result.windows;
  }
  countMissed();
  if (result.windows == 0 || power <= 0.0) {
    why = "no window of the recording lines up with the reference";
    return false;
  }
  // 1e-8 of the power gives -80 dB; -300 stands for an exact match, whose logarithm would be minus
  // infinity.
  result.residualDb = error > 0.0 ? 10.0 * std::log10(error / power) : -300.0;
  return true;
}

// Mean square per sample over the frames that sound, so silence does not dilute it: 0.5 on both
// channels is -6.02 dB, on one alone -9.03 dB.
double ActiveLevelDb(const std::vector<float>& samples) {
  double sum = 0.0;
  long count = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::fabs(samples[i]) < 1e-6f && std::fabs(samples[i + 1]) < 1e-6f)
      continue;
    sum += double(samples[i]) * samples[i] + double(samples[i + 1]) * samples[i + 1];
    count += 2;
  }
  return count ? 10.0 * std::log10(sum / double(count)) : -300.0;
}

// Silence before the first and after the last sound is not a gap. With 10 silent frames, 5
// sounding, 3 silent, 2 sounding and 7 silent, frames is 10 and longestGap 3.
Sounding SoundingOf(const std::vector<float>& samples) {
  Sounding result;
  long first = -1, last = -1, gap = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const long frame = long(i / 2);
    if (std::fabs(samples[i]) < 1e-6f && std::fabs(samples[i + 1]) < 1e-6f) {
      ++gap;
      continue;
    }
    if (first < 0)
      first = frame;
    else
      result.longestGap = std::max(result.longestGap, gap);
    last = frame;
    gap = 0;
  }
  if (first >= 0)
    result.frames = last - first + 1;
  return result;
}
