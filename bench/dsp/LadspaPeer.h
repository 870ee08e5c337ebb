#pragma once
// The peer equaliser the audio loop is measured against: Debian's lsp-plugins-ladspa
// "para_equalizer_x16_stereo", loaded at run time, its ports found by name.

#include <string>
#include <vector>

struct PeerBand {
  double frequency, gainDb, Q;
};

class LadspaPeer {
public:
  // Empty when the package or the plug-in is not there.
  static std::string FindLibrary();

  LadspaPeer() = default;
  LadspaPeer(const LadspaPeer&) = delete;
  LadspaPeer& operator=(const LadspaPeer&) = delete;
  ~LadspaPeer();

  // Instantiates it at rate with one bell band in APO mode per entry, every other port at its
  // default. False, with the reason in Error(), when a port is missing.
  bool Open(const std::string& library, double rate, const std::vector<PeerBand>& bands,
            unsigned long maxFrames);
  // The ports' own buffers (maxFrames each), so that timing includes no copying.
  float* Input(int channel) { return channel == 0 ? mIn1.data() : mIn2.data(); }
  const float* Output(int channel) const { return channel == 0 ? mOut1.data() : mOut2.data(); }
  void Run(unsigned long n);

  const std::string& Error() const { return mError; }
  // What it was set to, one line per setting, for the benchmark's log.
  const std::string& Settings() const { return mSettings; }

private:
  void* mLibrary = nullptr;
  const void* mDescriptor = nullptr;
  void* mInstance = nullptr;
  std::vector<float> mControls;
  std::vector<float> mIn1, mIn2, mOut1, mOut2;
  std::string mError, mSettings;
};
