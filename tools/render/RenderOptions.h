#pragma once
// The command line of quillmoor-render.

#include <string>
#include <utility>
#include <vector>

struct RenderOptions {
  std::string plugin;
  std::string input;
  std::string output;
  std::string state;
  std::string parametric;
  std::string fit;              // a measurement CSV to fit the bands to
  std::string exportParametric; // where the bands in force go as a ParametricEQ.txt
  std::string saveState;
  std::string testSignal;
  std::string editorPng;
  std::string response; // the measurement the editor picture shows
  int editorScale = 0;  // 0 full, 1 half
  bool scaleGiven = false;
  std::string type;    // output file type, empty for the input's
  std::string subtype; // output sample format, empty for the input's
  std::vector<std::pair<std::string, std::string>> sets; // name, text, in command-line order
  char channel = 0;
  double rate = 0.0; // for the parametric conversions when there is no input; 0 when not given
  double maxDeviation = 0.1; // dB a fit may leave before a parametric file is refused
  bool lenient = false;
  bool autoPreamp = false;
  bool list = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

extern const char kRenderUsage[];

// False with a one-line reason for a command line that cannot run.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error);
