#pragma once
// Runs the built quillmoor-render as a user would, and small audio-file fixtures for it.

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A scratch folder, removed with everything in it at destruction.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  const std::string& Path() const { return mPath; }
  std::string File(const std::string& name) const { return mPath + "/" + name; }
  std::vector<std::string> Names() const;
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

private:
  std::string mPath;
};

struct ToolResult {
  int status; // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// The tool started with args (no shell); env entries "NAME=value" replace or add variables.
// With terminal, its stderr is a pseudo-terminal.
class ToolProcess {
public:
  explicit ToolProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = std::vector<std::string>(),
                       bool terminal = false);
  ~ToolProcess(); // waits for the tool
  void Signal(int signal);
  ToolResult Wait();

private:
  ScratchDir mIo;
  pid_t mPid = -1;
  int mTerminal = -1; // the pseudo-terminal's controlling side
  ToolResult mResult{-1, "", ""};
};

ToolResult RunTool(const std::vector<std::string>& args,
                   const std::vector<std::string>& env = std::vector<std::string>());

// The tool with its standard output a pipe, drained into out as it comes.
ToolResult RunToolPiped(const std::vector<std::string>& args);

// Number of lines of text (a last line without a newline counts).
int LineCount(const std::string& text);

// libsndfile's text tags: string id and text.
using Tags = std::vector<std::pair<int, std::string>>;

struct Audio {
  int format; // libsndfile format
  int channels;
  int sampleRate;
  std::vector<double> samples; // interleaved
  int Frames() const { return static_cast<int>(samples.size()) / channels; }
};

bool WriteAudio(const std::string& path, const Audio& audio, const Tags& tags = Tags());
// Reads to the end, whatever length the header claims. A headerless file needs its format,
// channels and rate in raw.
bool ReadAudio(const std::string& path, Audio& audio, const Audio* raw = nullptr,
               Tags* tags = nullptr);
