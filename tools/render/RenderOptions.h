#pragma once
// The command line of quillmoor-render.

#include <string>
#include <utility>
#include <vector>

struct RenderOptions {
  std::string plugin;
  std::string input;
  std::string output;             // a file, or "-" for standard output
  std::vector<std::string> batch; // inputs rendered into outputFolder
  std::string outputFolder;       // -o DIR
  int jobs = 0;                   // -j N, 0 for one per core
  std::string state;
  std::string parametric;
  std::string fit;              // a measurement CSV to fit the bands to
  std::string exportParametric; // where the bands in force go as a ParametricEQ.txt
  std::string exportPipeWire;   // where they go as a PipeWire filter-chain sink
  std::string pipewireVersion;  // the PipeWire the filter-chain is for, empty for any
  std::string saveState;
  std::string testSignal;
  std::string editorPng;
  std::string response; // the measurement the editor picture shows
  int editorScale = 0;  // 0 full, 1 half
  bool scaleGiven = false;
  std::string type;    // output file type, empty for the input's
  std::string subtype; // output sample format, empty for the input's
  std::vector<std::pair<std::string, std::string>> sets; // name, text, in command-line order
  std::string label; // what a batch's messages name, empty in a single run
  char channel = 0;
  double normalizeDbfs = 0.0; // with normalize, the rendered peak's level
  double rate = 0.0; // for the parametric conversions when there is no input; 0 when not given
  double maxDeviation = 0.1; // dB a fit may leave before a parametric file is refused
  bool lenient = false;
  bool autoPreamp = false;
  bool normalize = false;
  bool dither = true;
  bool list = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

extern const char kRenderUsage[];

// The exit statuses: done, a run that failed (or any file of a batch), a command line refused.
enum RenderStatus { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

// False with a one-line reason for a command line that cannot run.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error);
