/*
 * Runs each stereo frame through the switched-on bands in index order, then scales it by the
 * output gain; ProcessCascade delegates to the reference loop.
 */
#include "plugin/dsp/BandCascade.h"

#include <cmath>

void ProcessCascadeReference(EQ_filter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                             double** inputs, double** outputs, int nFrames) {
  for (int i = 0; i < nFrames; ++i) {
    for (int channel = 0; channel < 2; ++channel) {
      // Read before the same index is written, so in-place buffers work.
      double x = inputs[channel][i];
      if (!bypass) {
        for (int k = 0; k < kNumBands; ++k) {
          if (bandOn[k] == 1)
            x = ProcessSample(bands[k], channel, x);
        }
      }
      // At -20 dB the factor is 10^-1 = 0.1.
      outputs[channel][i] = x * std::pow(10.0, 0.05 * outGainDb);
    }
  }
}

void ProcessCascade(EQ_filter* bands, const uint8_t* bandOn, bool bypass, double outGainDb,
                    double** inputs, double** outputs, int nFrames) {
  ProcessCascadeReference(bands, bandOn, bypass, outGainDb, inputs, outputs, nFrames);
}
