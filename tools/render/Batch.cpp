/*
 * Renders many inputs side by side, each in a forked process, and reports each one as it ends.
 * RunBatch first fixes every output name and gives up on a clash before any render starts. Then it
 * fills the free places, waits for one process to end, prints its messages and fills again. The
 * map of running processes leads from a pid to its job, while gRunning holds pids for the signal
 * handler, which cannot use a map. A failed render does not stop the others, but makes the whole
 * run fail.
 */
#include "tools/render/Batch.h"

#include "tools/render/FileTypes.h"
#include "tools/render/Messages.h"
#include "tools/render/PendingFile.h"
#include "tools/render/Progress.h"
#include "tools/render/Render.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kMostJobs = 1024;

// The running renders, for the signal handler; 0 marks a free slot.
volatile pid_t gRunning[kMostJobs];

// Main thread, on a signal that ends the run: the renders get it too, so that each removes its
// own temporary file, then the batch dies of it.
void StopRendersAndDie(int signal) {
  for (int i = 0; i < kMostJobs; ++i)
    if (gRunning[i] > 0)
      kill(gRunning[i], signal);
  // With the default action back, the raised signal ends the batch itself, and its caller sees a
  // death by signal, not an ordinary exit.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

int Cores() {
  // Counts the processors this process may use, not those of the machine: held to 4 of 16, it
  // gives 4.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The input's name in the folder, with the extension of the type --format names.
std::string OutputFor(const RenderOptions& options, const std::string& input) {
  std::string name = BaseName(input);
  int format = 0;
  if (!options.type.empty()) {
    AudioFormat wanted;
    std::string ignored;
    // Only the type matters here, so the stereo 48000 Hz source is a filler. If the type is
    // refused, the format stays 0 and the name keeps its own extension.
    if (ChooseFormat(AudioFormat{0, 2, 48000}, options.type, std::string(), std::string(), wanted,
                     ignored))
      format = wanted.format;
  }
  if (format != 0) {
    // Only the last extension goes: "a.b.flac" becomes "a.b.wav" for WAV. A dot in first place is
    // part of the name, so ".take" becomes ".take.wav".
    const size_t dot = name.rfind('.');
    name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." +
           ExtensionOf(format);
  }
  std::string folder = options.outputFolder;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder + "/" + name;
}

struct Job {
  std::string input;
  std::string output;
  FILE* messages = nullptr; // what the render printed, read once it ended
};

// In the new process: one ordinary render, its messages into the job's file.
[[noreturn]] void RenderOne(const RenderOptions& options, const Job& job,
                            const sigset_t& unblocked) {
  // The handler came along with the fork, as did the list of the other renders' pids. It has to go
  // before the signals are unblocked, or a signal to this process would be passed on to the
  // others.
  for (int signal : kRemovalSignals)
    std::signal(signal, SIG_DFL);
  sigprocmask(SIG_SETMASK, &unblocked, nullptr);
  RenderOptions one = options;
  one.batch.clear();
  one.outputFolder.clear();
  one.input = job.input;
  one.output = job.output;
  one.label = job.input;
  one.quiet = true;
  const int status = RunRender(one, stdout, job.messages);
  std::fflush(job.messages);
  std::fflush(stdout);
  // Leaves without the exit handlers and stream buffers copied from the batch, which is why the
  // two streams in use are flushed by hand.
  _exit(status);
}

void CopyMessages(FILE* from, FILE* to) {
  // The two processes share one file position, which the render left at the end of its text.
  std::rewind(from);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), from)) > 0)
    std::fwrite(buffer, 1, n, to);
  std::fclose(from);
}

bool PrepareFolder(const std::string& folder, std::string& error) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return true;
    error = "-o " + folder + " is not a folder";
    return false;
  }
  if (mkdir(folder.c_str(), 0777) != 0) {
    error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Inputs from different folders can meet in one output: "a/x.wav" and "b/x.wav" both become
// "x.wav" in the folder. The map remembers which input took a name, so that the message can give
// both.
bool PlanJobs(const RenderOptions& options, std::vector<Job>& jobs, std::string& error) {
  std::map<std::string, std::string> taken;
  for (const std::string& input : options.batch) {
    const Job job{input, OutputFor(options, input)};
    const auto earlier = taken.find(job.output);
    if (earlier != taken.end()) {
      error = earlier->second + " and " + input + " would both render to " + job.output;
      return false;
    }
    taken[job.output] = input;
    jobs.push_back(job);
  }
  return true;
}

} // namespace

int RunBatch(const RenderOptions& options, FILE* err) {
  std::vector<Job> jobs;
  std::string error;
  if (!PrepareFolder(options.outputFolder, error) || !PlanJobs(options, jobs, error)) {
    std::fprintf(err, "quillmoor-render: error: %s\n", Printable(error).c_str());
    return kExitFailed;
  }
  const int parallel = std::min<int>(options.jobs > 0 ? options.jobs : Cores(), int(jobs.size()));
  for (int signal : kRemovalSignals)
    std::signal(signal, StopRendersAndDie);
  Progress progress(!options.quiet, int64_t(jobs.size()));
  std::map<pid_t, size_t> running;
  size_t next = 0, finished = 0, failed = 0;
  // Text still in a buffer would be copied by the fork and could come out twice.
  std::fflush(nullptr);
  while (finished < jobs.size()) {
    while (next < jobs.size() && int(running.size()) < parallel) {
      Job& job = jobs[next];
      job.messages = std::tmpfile();
      // Until the new process has its own handlers, the batch's must not run in it.
      sigset_t stopping, unblocked;
      sigemptyset(&stopping);
      for (int signal : kRemovalSignals)
        sigaddset(&stopping, signal);
      // The signals wait until the pid is in gRunning. One that came between the fork and that
      // entry would end the batch and miss the new render.
      sigprocmask(SIG_BLOCK, &stopping, &unblocked);
      const pid_t pid = job.messages ? fork() : -1;
      if (pid == 0)
        RenderOne(options, job, unblocked);
      if (pid < 0) {
        progress.Clear();
        std::fprintf(err, "quillmoor-render: error: %s: cannot start its render: %s\n",
                     Printable(job.input).c_str(), std::strerror(errno));
        if (job.messages)
          std::fclose(job.messages);
        ++failed;
        // A render that could not start counts as finished too, or the outer loop would wait for
        // it forever.
        ++finished;
      } else {
        running[pid] = next;
        for (int i = 0; i < kMostJobs; ++i)
          if (gRunning[i] == 0) {
            gRunning[i] = pid;
            break;
          }
      }
      sigprocmask(SIG_SETMASK, &unblocked, nullptr);
      ++next;
    }
    int status = 0;
    const pid_t pid = running.empty() ? -1 : waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    const auto found = running.find(pid);
    if (found == running.end())
      continue;
    // The slot is freed at once, as the system may give the pid to a process that has nothing to
    // do with the batch.
    for (int i = 0; i < kMostJobs; ++i)
      if (gRunning[i] == pid)
        gRunning[i] = 0;
    const Job& job = jobs[found->second];
    running.erase(found);
    ++finished;
    progress.Clear();
    CopyMessages(job.messages, err);
    // A render killed by a signal has no exit status, so it fails the first half of the test.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == kExitDone;
    if (!ok)
      ++failed;
    if (WIFSIGNALED(status))
      std::fprintf(err, "quillmoor-render: error: %s: its render stopped on signal %d (%s)\n",
                   Printable(job.input).c_str(), WTERMSIG(status), strsignal(WTERMSIG(status)));
    std::fflush(err);
    progress.Update(int64_t(finished),
                    std::to_string(finished) + "/" + std::to_string(jobs.size()) + " files" +
                        (failed ? ", " + std::to_string(failed) + " failed" : std::string()));
  }
  return failed ? kExitFailed : kExitDone;
}
