// quillmoor-render over a batch: 64 one-minute 16-bit stereo files at 48 kHz with the HD 650
// correction, -j as many as the cores this process may use, against one file's time times 64
// over the cores; beside it, in the same run, sox doing the same work with its equalizer, bass and
// treble effects, as many files at once. Prints wall-clock seconds and the two ratios. Run by hand
// (it writes about 1.5 GB into $TMPDIR): build/release/bench/render/batch_bench
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times child processes: it writes noisy sine files into a temporary folder, turns one correction
// file into command lines for both renderers, and runs them. The batch is a single process that
// spreads its own work, while sox gets one process per file, with RunAll limiting how many run at
// once. Best repeats RunAll and keeps the shortest time. A failure travels up as -1, and main
// tests for that before it prints a target ratio or the sox figures.
extern char** environ;

namespace {

// One input is 60 x 48000 frames of 4 bytes, about 11.5 MB, so the 64 take some 737 MB before any
// output is written.
const int kFiles = 64;
const int kRate = 48000;
const int kSeconds = 60;
const char kCorrection[] = QM_AUTOEQ_DATA "/Sennheiser HD 650 ParametricEQ.txt";

int Cores() {
  cpu_set_t set;
  // Counts the CPUs in this process's affinity mask, so running under taskset lowers the figure;
  // falls back to 1 when the mask can't be read.
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Starts a program without waiting for it and returns its pid, or -1. The argument array needs
// writable char pointers, so it points into a local copy of the strings, which must stay unchanged
// until the spawn returns. The program name is looked up in PATH, which is how plain "sox" is
// found.
pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& arg : copy)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Waits for one child; true only for a normal exit with status 0, so death by signal counts as
// failure. The pid > 0 test matters because waitpid(-1) would wait for any child and take
// another's status.
bool Finished(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs each command, at most parallel at once; the wall-clock seconds, or -1 when any failed.
double RunAll(const std::vector<std::vector<std::string>>& commands, int parallel) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> running;
  bool ok = true;
  for (const auto& command : commands) {
    // With all slots taken, wait() returns whichever child ends first, and the next command gets
    // its slot. parallel must be at least 1, or this would wait with nothing running.
    if (int(running.size()) == parallel) {
      int status = 0;
      const pid_t done = wait(&status);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      running.erase(std::find(running.begin(), running.end(), done));
    }
    running.push_back(Start(command));
  }
  // Finished comes before ok so that the remaining children are waited for even after a failure;
  // the other way round, the short circuit would leave them running.
  for (pid_t pid : running)
    ok = Finished(pid) && ok;
  return ok ? Seconds(start) : -1.0;
}

// The fastest of a few runs: the rest measures the neighbours.
double Best(int runs, const std::vector<std::vector<std::string>>& commands, int parallel) {
  // Negative means no time yet. Runs of 2.0, 1.8 and 1.9 s give 1.8, but one failed run makes the
  // whole result -1.
  double best = -1.0;
  for (int i = 0; i < runs; ++i) {
    const double s = RunAll(commands, parallel);
    if (s < 0.0)
      return -1.0;
    best = best < 0.0 ? s : std::min(best, s);
  }
  return best;
}

// The correction's filters as sox effects.
std::vector<std::string> SoxEffects() {
  std::ifstream file(kCorrection);
  std::vector<std::string> effects;
  std::string line;
  while (std::getline(file, line)) {
    // Holds the seven characters that %7s allows, plus the terminator.
    char type[8] = {};
    double fc = 0, gain = 0, q = 0;
    if (std::sscanf(line.c_str(), "Preamp: %lf dB", &gain) == 1) {
      // Goes to the front, so the gain precedes the filters wherever its line stands in the file.
      effects.insert(effects.begin(), {"gain", std::to_string(gain)});
    } else if (std::sscanf(line.c_str(), "Filter %*d: ON %7s Fc %lf Hz Gain %lf dB Q %lf", type,
                           &fc, &gain, &q) == 4) {
      // The q suffix tells sox that the width is a Q factor. The effects order their arguments
      // differently: a PK at 100 Hz, -3 dB, Q 1.4 becomes equalizer 100 1.4q -3, while bass and
      // treble take the gain first. Any type other than PK and LSC becomes treble.
      const std::string width = std::to_string(q) + "q";
      if (!std::strcmp(type, "PK"))
        effects.insert(effects.end(),
                       {"equalizer", std::to_string(fc), width, std::to_string(gain)});
      else
        effects.insert(effects.end(), {!std::strcmp(type, "LSC") ? "bass" : "treble",
                                       std::to_string(gain), std::to_string(fc), width});
    }
  }
  return effects;
}

bool WriteInputs(const std::string& dir) {
  // The fixed seed gives the same noise, and so the same input, on each run.
  std::mt19937 random(1);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  std::vector<double> second(2 * kRate);
  for (int f = 0; f < kFiles; ++f) {
    SF_INFO info = {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 2;
    info.samplerate = kRate;
    SNDFILE* file = sf_open((dir + "/in" + std::to_string(f) + ".wav").c_str(), SFM_WRITE, &info);
    if (!file)
      return false;
    for (int s = 0; s < kSeconds; ++s) {
      for (int i = 0; i < kRate; ++i) {
        // Time counts from the start of the file, not of the second, so the sines run on without a
        // jump between blocks.
        const double t = double(s * kRate + i) / kRate;
        // Each file has its own tones, from 110 and 220 Hz in the first to 1370 and 2110 Hz in the
        // last. The peak is at most 0.3 + 0.05, well short of clipping.
        second[2 * i] = 0.3 * std::sin(2 * M_PI * (110 + 20 * f) * t) + noise(random);
        second[2 * i + 1] = 0.3 * std::sin(2 * M_PI * (220 + 30 * f) * t) + noise(random);
      }
      // The count is in frames: kRate frames are the 96000 interleaved values of the buffer.
      sf_writef_double(file, second.data(), kRate);
    }
    sf_close(file);
  }
  return true;
}

// Empties the folder depth first, since rmdir only removes an empty one. Skipping names that start
// with a dot keeps the recursion out of "." and "..", which would lead it up into the parent.
void RemoveAll(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') {
        const std::string path = dir + "/" + e->d_name;
        if (e->d_type == DT_DIR)
          RemoveAll(path);
        else
          unlink(path.c_str());
      }
    closedir(d);
  }
  rmdir(dir.c_str());
}

} // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmoor-batch-XXXXXX";
  // mkdtemp replaces the X's in place, so dir holds the real path by the time WriteInputs uses it.
  if (!mkdtemp(&dir[0]) || !WriteInputs(dir)) {
    std::perror("batch_bench: cannot write the inputs");
    return 1;
  }
  const int cores = Cores();
  const std::string tool = QUILLMOOR_RENDER_PATH;
  const std::vector<std::string> common = {tool, "--plugin",     QUILLMOOR_CLAP_PATH,
                                           "-q", "--parametric", kCorrection};
  std::vector<std::string> one = common;
  one.insert(one.end(), {dir + "/in0.wav", dir + "/one.wav"});
  std::vector<std::string> batch = common;
  batch.insert(batch.end(), {"-o", dir + "/batch", "-j", std::to_string(cores)});
  std::vector<std::vector<std::string>> soxFiles;
  const std::vector<std::string> effects = SoxEffects();
  // sox does not create folders, so the one for its outputs has to exist before the first run.
  mkdir((dir + "/sox").c_str(), 0700);
  for (int f = 0; f < kFiles; ++f) {
    const std::string name = "/in" + std::to_string(f) + ".wav";
    batch.push_back(dir + name);
    std::vector<std::string> sox = {"sox", "-q", dir + name, dir + "/sox" + name};
    // sox reads effects after the output file name, so they go last.
    sox.insert(sox.end(), effects.begin(), effects.end());
    soxFiles.push_back(sox);
  }

  const double single = Best(3, {one}, 1);
  // One command at a time, because the tool itself runs the files in parallel through -j.
  const double together = Best(2, {batch}, 1);
  std::printf("quillmoor-render, %d cores: one file %.3f s; %d files with -j %d %.3f s\n", cores,
              single, kFiles, cores, together);
  // Compares with perfect scaling: at 1 s a file on 8 cores, 64 files should take 8 s, so 8.8 s
  // prints 1.10.
  if (single > 0.0 && together > 0.0)
    std::printf("  batch / (one file x %d / %d cores) = %.2f (target at most 1.2)\n", kFiles, cores,
                together / (single * kFiles / cores));
  // A single file goes first; if sox is missing or fails on it, the 64-file runs are skipped.
  const double soxOne = Best(3, {soxFiles[0]}, 1);
  const double soxAll = soxOne > 0.0 ? Best(2, soxFiles, cores) : -1.0;
  if (soxAll > 0.0) {
    std::printf("sox: one file %.3f s; %d files, %d at once, %.3f s\n", soxOne, kFiles, cores,
                soxAll);
    // Over 1 means sox took longer: 0.6 s against 0.3 s prints 2.00.
    std::printf("  sox / quillmoor-render: %.2f for one file, %.2f for the batch\n",
                soxOne / single, soxAll / together);
  } else {
    std::printf("sox: not installed or failed; not timed\n");
  }
  RemoveAll(dir);
  return 0;
}
