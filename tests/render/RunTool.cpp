/*
 * Starts the render tool as a child process, collects its exit status and output, and supplies the
 * scratch folders and sound files the tests feed it. ToolProcess sends standard output to a file
 * in its own ScratchDir, and standard error to a second file or a pseudo-terminal; Wait reaps the
 * child once and keeps the result for later calls. RunToolPiped takes standard output through a
 * pipe instead. The audio helpers pass interleaved doubles through libsndfile, whatever the file's
 * own sample type.
 */
#include "tests/render/RunTool.h"

#include "tests/support/ReadText.h"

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
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The tool's path and args as argv; command holds the strings it points into.
std::vector<char*> ToolArgv(const std::vector<std::string>& args,
                            std::vector<std::string>& command) {
  command = {QUILLMOOR_RENDER_PATH};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once command is complete: a later insertion could move the strings
  // and leave argv dangling.
  for (std::string& arg : command)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  return argv;
}

} // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         bool terminal) {
  std::vector<std::string> command;
  const std::vector<char*> argv = ToolArgv(args, command);

  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an env entry "HOMEDIR=x" does not displace an inherited
    // "HOME=/root".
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
    // O_NOCTTY keeps this terminal from becoming the test process's own controlling terminal.
    mTerminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (mTerminal < 0 || grantpt(mTerminal) != 0 || unlockpt(mTerminal) != 0)
      return;
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(mTerminal), O_RDWR, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mIo.File("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // With mPid at -1, Wait returns the initial result: status -1 and two empty texts.
  if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ToolProcess::~ToolProcess() {
  // This runs before mIo is destroyed, so the folder goes only after the tool has finished writing
  // there.
  Wait();
}

void ToolProcess::Signal(int signal) {
  // Once the child is reaped mPid is -1, and kill with -1 would signal every process the user may
  // signal.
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
  // A tool ended by SIGTERM, signal 15, gives 143.
  mResult.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  mResult.out = ReadText(mIo.File("out"));
  if (mTerminal < 0)
    mResult.err = ReadText(mIo.File("err"));
  return mResult;
}

ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return ToolProcess(args, env).Wait();
}

ToolResult RunToolPiped(const std::vector<std::string>& args) {
  ScratchDir io;
  std::vector<std::string> command;
  const std::vector<char*> argv = ToolArgv(args, command);
  int fds[2];
  ToolResult result{-1, "", ""};
  if (pipe(fds) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, io.File("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or read would wait for more data even after
  // the tool has exited.
  close(fds[1]);
  char buffer[1 << 16];
  ssize_t n = 0;
  // Draining comes before waitpid: a tool blocked on a full pipe would not exit, and both sides
  // would wait for each other.
  while (started && (n = read(fds[0], buffer, sizeof(buffer))) > 0)
    result.out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (started && waitpid(pid, &status, 0) == pid)
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = ReadText(io.File("err"));
  return result;
}

int LineCount(const std::string& text) {
  int lines = 0;
  // A final newline is counted once: "a\n" gives 1, "a\nb" gives 2 and an empty text 0.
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
  // unlink takes away a symbolic link itself and not its target, and rmdir needs the folder empty.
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
  // readdir promises no order; sorting lets a test compare two listings with ==.
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
  // The temporary stream is flushed and closed at the end of the statement, so a tool started next
  // reads the whole text.
  std::ofstream(File(name), std::ios::binary) << contents;
}

std::string ScratchDir::Read(const std::string& name) const {
  return ReadText(File(name));
}

bool WriteAudio(const std::string& path, const Audio& audio, const Tags& tags) {
  SF_INFO info = {};
  info.format = audio.format;
  info.channels = audio.channels;
  info.samplerate = audio.sampleRate;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    return false;
  // Tags go in ahead of the samples, because formats that keep them in the header need them by
  // then.
  for (const auto& tag : tags)
    sf_set_string(file, tag.first, tag.second.c_str());
  const sf_count_t written = sf_writef_double(file, audio.samples.data(), audio.Frames());
  // sf_close stands first so that the file is closed even when too few frames were written.
  return sf_close(file) == 0 && written == audio.Frames();
}

bool ReadAudio(const std::string& path, Audio& audio, const Audio* raw, Tags* tags) {
  SF_INFO info = {};
  if (raw) {
    info.format = raw->format;
    info.channels = raw->channels;
    info.samplerate = raw->sampleRate;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    return false;
  audio.format = info.format;
  audio.channels = info.channels;
  audio.sampleRate = info.samplerate;
  audio.samples.clear();
  // Without tags the loop ends at once; with them, found texts are appended to what the caller's
  // list already holds.
  for (int id = SF_STR_FIRST; id <= SF_STR_LAST && tags; ++id)
    if (const char* text = sf_get_string(file, id))
      tags->emplace_back(id, text);
  std::vector<double> block(4096 * static_cast<size_t>(info.channels));
  sf_count_t read = 0;
  while ((read = sf_readf_double(file, block.data(), 4096)) > 0)
    audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + read * info.channels);
  // The error must be asked for before sf_close, which frees the handle.
  const bool clean = sf_error(file) == SF_ERR_NO_ERROR;
  sf_close(file);
  return clean;
}
