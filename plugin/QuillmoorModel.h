#pragma once
// What the user set and the state saves beyond the parameters, and what the main thread made of
// it: the response file's path and its status, the measurement read from it, the last correction
// applied. The plug-in owns it; it is read and written on the main thread with the instance lock
// held; the editor reads it through the plug-in's named calls and no control holds any of it.

#include "correction/BandPlan.h"
#include "plugin/editor/GraphData.h"
#include "plugin/editor/ResponsePath.h"
#include "response/FrequencyGrid.h"

#include <string>

struct QuillmoorModel {
  // The response file the user picked or a state named; saved after the parameter values.
  ResponsePath responsePath;
  // A note about the last pick (no chooser, a path too long) that the status shows instead of the
  // file's status, once; null without one.
  const char* pickNote = nullptr;
  // What the status label says: the file's status, a note, or what a correction did.
  std::string status;
  // The measurement on the graph's frequency grid (dB; flat without one), and the file it came
  // from, which a picked correction file leaves in place of its own path.
  GraphValue response[kGraphPoints];
  FastString shownResponsePath;
  // The bands and output gain that the last correction file set, and its file name.
  BandPlan lastCorrection;
  std::string lastCorrectionFile;
};
