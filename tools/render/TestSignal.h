#pragma once
// The short signal that the example renders: a stereo sweep that lets one hear every band.

#include <string>

// Writes 6 s of a 20 Hz to 20 kHz exponential sine sweep at -12 dBFS, 48 kHz stereo, as a
// 24-bit WAV unless type, subtype or the path's extension name another format (see
// ChooseFormat); "-" is standard output.
bool WriteTestSignal(const std::string& path, const std::string& type, const std::string& subtype,
                     std::string& error);
