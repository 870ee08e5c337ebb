#pragma once
// A picture of the plug-in's editor with the settings a run gave it, drawn off screen, so that a
// correction can be seen before any audio is rendered. The editor is the tool's own build of the
// plug-in's, loaded with the state the loaded plug-in saved: it shows what a host would show.

#include <cstdint>
#include <string>
#include <vector>

struct EditorPicture {
  std::vector<uint8_t> state; // as the plug-in saved it
  double sampleRate = 48000.0;
  int scale = 0;            // 0 full (1600 by 1054), 1 half
  std::string responsePath; // replaces the state's response file when not empty
};

// The picture encoded as PNG into png; false with a reason.
bool DrawEditorPicture(const EditorPicture& picture, std::vector<uint8_t>& png, std::string& error);
