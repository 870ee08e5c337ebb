/*
 * Makes test impulses and turns a rendered one into levels in dB, which AtFrequency then reads
 * between bins. The in-place transform needs a power-of-two length, which kImpulseFrames has.
 */
#include "tests/render/Spectrum.h"

#include <cmath>
#include <complex>
#include <sndfile.h>

namespace {

void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  // Reorders x by mirrored index bits: with n = 8, entry 1 changes places with entry 4. Testing i
  // < j swaps each pair once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j)
      std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / double(len));
    for (size_t start = 0; start < n; start += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> even = x[start + k];
        const std::complex<double> odd = x[start + k + len / 2] * w;
        x[start + k] = even + odd;
        x[start + k + len / 2] = even - odd;
      }
    }
  }
}

} // namespace

Audio Impulse(int channels, int sampleRate) {
  Audio impulse{SF_FORMAT_WAV | SF_FORMAT_DOUBLE, channels, sampleRate,
                std::vector<double>(static_cast<size_t>(kImpulseFrames) * channels, 0.0)};
  for (int c = 0; c < channels; ++c)
    impulse.samples[c] = 1.0;
  return impulse;
}

std::vector<double> MagnitudeDb(const Audio& impulse, int channel) {
  std::vector<std::complex<double>> x(impulse.Frames());
  for (int i = 0; i < impulse.Frames(); ++i)
    x[i] = impulse.samples[i * impulse.channels + channel];
  Fft(x);
  // Real input has a mirrored spectrum, so 131072 frames need only 65537 bins.
  std::vector<double> db(x.size() / 2 + 1);
  for (size_t k = 0; k < db.size(); ++k)
    db[k] = 20.0 * std::log10(std::abs(x[k]));
  return db;
}

double AtFrequency(const std::vector<double>& db, double frequency, int sampleRate) {
  // Twice db.size() - 1 is the transform's length: 1000 Hz at 44100 falls at bin 2972.15.
  // frequency must stay below half the rate, so that db[k + 1] exists.
  const double bin = frequency * 2.0 * double(db.size() - 1) / sampleRate;
  const size_t k = static_cast<size_t>(bin);
  const double t = bin - double(k);
  return db[k] * (1.0 - t) + db[k + 1] * t;
}
