// recording_compare REFERENCE.wav RECORDING.wav QUANTUM LIMIT_DB: whether a recording from a
// PipeWire graph follows the reference within LIMIT_DB once aligned; prints the match.
#include "tests/render/RunTool.h"
#include "tests/support/RecordingMatch.h"

#include <cstdio>
#include <cstdlib>

// Exits with 2 for a wrong argument count, 1 for files that cannot be compared or do not match,
// and 0 for a match.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: recording_compare REFERENCE RECORDING QUANTUM LIMIT_DB\n");
    return 2;
  }
  Audio reference, recording;
  if (!ReadAudio(argv[1], reference) || !ReadAudio(argv[2], recording) ||
      reference.channels != recording.channels || reference.sampleRate != recording.sampleRate) {
    std::fprintf(stderr, "recording_compare: cannot read %s and %s as the same layout\n", argv[1],
                 argv[2]);
    return 1;
  }
  const int quantum = std::atoi(argv[3]);
  const double limit = std::atof(argv[4]);
  // A tenth of a second, 4800 frames at 48 kHz.
  const int windowFrames = reference.sampleRate / 10;
  const RecordingMatch match = MatchRecording(reference.samples, recording.samples,
                                              reference.channels, windowFrames, quantum);
  std::printf("%s\n", match.Describe().c_str());
  const int windows = reference.Frames() / windowFrames;
  // A low residual is not enough, as windows around a slip are left out of it: a recording that
  // slips often could score well on few windows. Of 25 windows at least 13 must count, since 12 *
  // 2 < 25. With nothing compared the residual stays 0 dB, which fails a negative limit.
  if (!match.found || match.windowsCompared * 2 < windows || match.residualDb > limit) {
    std::fprintf(stderr, "recording_compare: not within %g dB over at least half of %d windows\n",
                 limit, windows);
    return 1;
  }
  return 0;
}
