#include "tests/render/RunTool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         bool terminal) {
  std::vector<std::string> command{QUILLMOOR_RENDER_PATH};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : command)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& set : env)
      replaced = replaced || set.compare(0, name.size(), name) == 0;
    if (!replaced)
      variables.push_back(entry);
  }
  variables.insert(variables.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : variables)
    envp.push_back(&v[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mIo.File("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (terminal) {
    mTerminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (mTerminal < 0 || grantpt(mTerminal) != 0 || unlockpt(mTerminal) != 0)
      return;
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(mTerminal), O_RDWR, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mIo.File("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ToolProcess::~ToolProcess() {
  Wait();
}

void ToolProcess::Signal(int signal) {
  if (mPid > 0)
    kill(mPid, signal);
}

ToolResult ToolProcess::Wait() {
  if (mPid <= 0)
    return mResult;
  if (mTerminal >= 0) {
    // Drained as it comes, so that a full terminal never stalls the tool; the read fails once
    // the tool has exited and nothing holds the terminal open any more.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(mTerminal, buffer, sizeof(buffer))) > 0)
      mResult.err.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(mPid, &status, 0);
  mPid = -1;
  mResult.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  mResult.out = Slurp(mIo.File("out"));
  if (mTerminal < 0)
    mResult.err = Slurp(mIo.File("err"));
  return mResult;
}

ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return ToolProcess(args, env).Wait();
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || i + 1 == text.size())
      ++lines;
  return lines;
}

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/quillmoor-render-XXXXXX";
  if (mkdtemp(pattern))
    mPath = pattern;
}

ScratchDir::~ScratchDir() {
  for (const std::string& name : Names())
    unlink(File(name).c_str());
  rmdir(mPath.c_str());
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(mPath.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
  std::ofstream(File(name), std::ios::binary) << contents;
}

std::string ScratchDir::Read(const std::string& name) const {
  return Slurp(File(name));
}

bool WriteAudio(const std::string& path, const Audio& audio) {
  SF_INFO info = {};
  info.format = audio.format;
  info.channels = audio.channels;
  info.samplerate = audio.sampleRate;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    return false;
  const sf_count_t written = sf_writef_double(file, audio.samples.data(), audio.Frames());
  return sf_close(file) == 0 && written == audio.Frames();
}

bool ReadAudio(const std::string& path, Audio& audio) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    return false;
  audio.format = info.format;
  audio.channels = info.channels;
  audio.sampleRate = info.samplerate;
  audio.samples.assign(static_cast<size_t>(info.frames * info.channels), 0.0);
  const sf_count_t read = sf_readf_double(file, audio.samples.data(), info.frames);
  sf_close(file);
  return read == info.frames;
}
