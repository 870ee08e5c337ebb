/*
 * Pulls audio through the plug-in block by block until the reader yields zero frames, tallying
 * levels on the way. Without a writer the same steps run except the write, so both kinds of pass
 * measure alike.
 */
#include "tools/render/RenderPass.h"

#include "correction/Numbers.h"

#include <cmath>
#include <vector>

std::string PeakText(double peak) {
  // Zero has no finite logarithm, so silence gets fixed text; 0.5 gives 20 * log10(0.5), shown as
  // -6.02 dBFS.
  return peak > 0.0 ? FormatNumber("%+.2f dBFS", 20.0 * std::log10(peak)) : "-inf dBFS";
}

bool RunPass(PluginHost& host, AudioReader& reader, AudioWriter* writer, double afterGain,
             Progress& progress, PassReport& report, std::string& error) {
  report = PassReport();
  const int channels = reader.Format().channels;
  std::vector<double> interleaved(kPassBlockFrames * channels);
  std::vector<double> buffers(4 * kPassBlockFrames);
  double* const in[2] = {&buffers[0], &buffers[kPassBlockFrames]};
  double* const out[2] = {&buffers[2 * kPassBlockFrames], &buffers[3 * kPassBlockFrames]};
  int64_t done = 0;
  for (;;) {
    int64_t frames = 0;
    if (!reader.Read(interleaved.data(), kPassBlockFrames, frames, error))
      return false;
    if (frames == 0)
      break;
    for (int64_t i = 0; i < frames * channels; ++i)
      if (!std::isfinite(interleaved[i])) {
        // Replaced before processing, because a NaN fed into a recursive filter would linger in
        // its state.
        interleaved[i] = 0.0;
        ++report.nonFinite;
      }
    // Mono goes to both channels; both come out the same, and the left one is written.
    for (int64_t i = 0; i < frames; ++i) {
      in[0][i] = interleaved[i * channels];
      // The last channel is index 0 for mono and 1 for stereo; in and out hold two pointers, so
      // channels must be 1 or 2.
      in[1][i] = interleaved[i * channels + channels - 1];
    }
    if (!host.Process(in, out, static_cast<uint32_t>(frames))) {
      error = "the plug-in failed to process";
      return false;
    }
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) {
        const double y = afterGain == 1.0 ? out[c][i] : out[c][i] * afterGain;
        const double magnitude = std::fabs(y);
        report.overs += magnitude >= 1.0;
        report.peak = std::fmax(report.peak, magnitude);
        interleaved[i * channels + c] = y;
      }
    if (writer && !writer->Write(interleaved.data(), frames, error))
      return false;
    done += frames;
    progress.Update(done);
  }
  return true;
}
