/*
 * Synthesises a sweep in memory and writes it through an output target that is committed last. The
 * format is settled first, so a refused type or subtype fails before any samples are computed.
 */
#include "tools/render/TestSignal.h"

#include "dsp/BandFilter.h"
#include "tools/render/AudioFile.h"
#include "tools/render/FileTypes.h"
#include "tools/render/OutputTarget.h"

#include <cmath>
#include <sndfile.h>
#include <vector>

namespace {

const int kRate = 48000;
const double kSeconds = 6.0;
const double kStart = 20.0;
const double kEnd = 20000.0;
const double kLevel = 0.25; // -12 dBFS
const double kFadeSeconds = 0.02;

} // namespace

bool WriteTestSignal(const std::string& path, const std::string& type, const std::string& subtype,
                     std::string& error) {
  AudioFormat format;
  if (!ChooseFormat(AudioFormat{SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, kRate}, type, subtype, path,
                    format, error))
    return false;
  const int frames = static_cast<int>(kSeconds * kRate);
  // This is ln(1000), about 6.91; halfway, at 3 s, the frequency is 20 * e^3.45, about 632 Hz.
  const double rise = std::log(kEnd / kStart);
  std::vector<double> samples(2 * frames);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    // Phase of a sweep whose frequency grows from kStart by e^(rise t / kSeconds).
    const double phase = kTwoPi * kStart * kSeconds / rise * (std::exp(rise * t / kSeconds) - 1.0);
    // Ramps both ends linearly over 0.02 s to avoid clicks: at t = 0.01 the factor is 0.5.
    const double fade = std::fmin(1.0, std::fmin(t, kSeconds - t) / kFadeSeconds);
    samples[2 * i] = samples[2 * i + 1] = kLevel * fade * std::sin(phase);
  }
  OutputTarget target;
  AudioWriter writer;
  // The chain stops at the first failure, so Commit runs only once the writer has closed without
  // error.
  return target.Create(path, format.format, error) &&
         writer.Open(target.Fd(), path, format, AudioTags(), true, error) &&
         writer.Write(samples.data(), frames, error) && writer.Close(error) && target.Commit(error);
}
