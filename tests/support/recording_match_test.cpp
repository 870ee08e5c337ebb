// The alignment of recordings against references: a late start, a slip of one quantum either way
// and a level that is off, on synthetic stereo noise.
#include "tests/support/RecordingMatch.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kChannels = 2;
const int kWindow = 4800;
const int kQuantum = 1024;

// Interleaved stereo, each sample drawn on its own. The fixed seed repeats the same noise on each
// run, and noise without a period leaves a single lag that fits.
std::vector<double> Noise(int frames) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  std::vector<double> samples(frames * kChannels);
  for (double& s : samples)
    s = uniform(random);
  return samples;
}

// Silence for late frames, then the reference; at frame `at`, a quantum repeated (gained > 0) or
// dropped (gained < 0).
std::vector<double> Recording(const std::vector<double>& reference, int late, int at, int gained,
                              double gain) {
  std::vector<double> out(late * kChannels, 0.0);
  for (size_t i = 0; i < reference.size(); ++i) {
    // Both samples of a frame get the same number, so the channels are dropped together: i =
    // 140000 and 140001 both give frame 70000.
    const long frame = static_cast<long>(i) / kChannels;
    if (gained < 0 && frame >= at && frame < at + kQuantum)
      continue;
    out.push_back(gain * reference[i]);
    if (gained > 0 && frame == at + kQuantum - 1 && i % kChannels == kChannels - 1)
      out.insert(out.end(), out.end() - kQuantum * kChannels, out.end());
  }
  // The silent window keeps the recording longer than the reference even when a quantum is lost:
  // 3000 + 144000 - 1024 + 4800 = 150776 frames.
  out.resize(out.size() + kWindow * kChannels, 0.0);
  return out;
}

TEST(RecordingMatch, AlignsTheStartAndCountsSlipsWithoutCallingThemErrors) {
  const std::vector<double> reference = Noise(48000 * 3);
  const struct {
    const char* what;
    int gained;
    int slips;
  } cases[] = {{"no slip", 0, 0}, {"a quantum gained", 1, 1}, {"a quantum lost", -1, 1}};
  for (const auto& c : cases) {
    const RecordingMatch match = MatchRecording(
        reference, Recording(reference, 3000, 70000, c.gained, 1.0), kChannels, kWindow, kQuantum);
    ASSERT_TRUE(match.found) << c.what;
    EXPECT_EQ(match.lag, 3000) << c.what;
    EXPECT_EQ(match.slips, c.slips) << c.what;
    // Multiplying by 1.0 is exact, so the bound can be this tight.
    EXPECT_LE(match.residualDb, -300.0) << c.what << ": " << match.Describe();
    // 144000 frames make 30 windows of 4800. The slip at frame 70000 lies in window 14 and is
    // expected to cost four windows, leaving 26.
    EXPECT_EQ(match.windowsCompared, 30 - 4 * c.slips) << c.what;
  }
}

TEST(RecordingMatch, ALevelOffOrNoSoundIsSeen) {
  const std::vector<double> reference = Noise(48000);
  const RecordingMatch louder = MatchRecording(reference, Recording(reference, 100, 0, 0, 1.001),
                                               kChannels, kWindow, kQuantum);
  // A gain of 1.001 leaves 0.001 of the reference over, and 20 * log10(0.001) = -60.
  EXPECT_NEAR(louder.residualDb, -60.0, 0.01) << "0.1 % off is -60 dB";
  const RecordingMatch silent =
      MatchRecording(reference, std::vector<double>(96000, 0.0), kChannels, kWindow, kQuantum);
  EXPECT_FALSE(silent.found);
}

} // namespace
