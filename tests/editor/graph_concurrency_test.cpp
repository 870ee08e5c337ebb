// The graph drawn on the main thread while the audio thread processes and automates everything
// the graph shows, and response files are loaded (by state) and unloaded (by automation) in
// between. Run under ThreadSanitizer (build/tsan) it must report no data race; everywhere the
// drawing that follows the last change must show exactly what a fresh instance shows.

#include "tests/editor/EditorInstance.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The editor's graph area, 1600 by 640 at full scale.
std::vector<uint32_t> GraphPixels(EditorInstance& e) {
  const RasterBitmap* bitmap = e.Render(kScaleFull);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 640; ++y)
    pixels.insert(pixels.end(), bitmap->GetBits() + size_t(y) * bitmap->GetRowSpan(),
                  bitmap->GetBits() + size_t(y) * bitmap->GetRowSpan() + 1600);
  return pixels;
}

// One block's automation: a few of the parameters the graph draws, the file triggers among them,
// and some that only labels and the splash show.
void Automate(std::mt19937& random, InputEvents& events) {
  using namespace ParamId;
  static const clap_id kSwitches[] = {BandOn(1),   BandOn(6),     BandOn(12),   kEqGraph,
                                      kFrGraph,    kFrEqGraph,    kTargetGraph, kTypeBand1,
                                      kTypeBand12, kFreqResponse, kSeparator,   kUnloadResponse,
                                      kBypass,     kSplashScreen};
  std::uniform_real_distribution<double> value(0.0, 1.0);
  for (int n = 0; n < 4; ++n) {
    const uint32_t time = uint32_t(n * 16);
    if (random() % 3 == 0)
      events.Add(ParamValueEvent(time, kSwitches[random() % std::size(kSwitches)], random() % 2));
    else if (random() % 8 == 0)
      events.Add(ParamValueEvent(time, random() % 2 ? kTargetLevel : kOut, value(random)));
    else
      events.Add(
          ParamValueEvent(time, BandFreq(1) + random() % (3 * ParamId::kNumBands), value(random)));
  }
}

TEST(GraphConcurrency, DrawingWhileTheAudioThreadAutomatesAndFilesComeAndGo) {
  EditorInstance e;
  const std::string data = std::string(QUILLMOOR_TEST_DATA) + "/autoeq/";
  const std::vector<uint8_t> base = e.SaveState();
  const std::vector<uint8_t> states[] = {WithPath(base, data + "Sennheiser HD 650.csv"),
                                         WithPath(base, data + "Sony WH-1000XM4.csv")};

  std::atomic<bool> drawing{true};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    // Audio thread: the host's processing loop.
    ASSERT_TRUE(e.clap->start_processing(e.clap));
    AudioPort64 in(2, 64), out(2, 64);
    std::mt19937 random(7);
    while (drawing.load() || blocks.load() < 200) {
      InputEvents events;
      Automate(random, events);
      OutputEvents pushed;
      const clap_process process = MakeProcess(64, in, out, events, pushed);
      EXPECT_TRUE(Processed(e.clap->process(e.clap, &process)));
      blocks.fetch_add(1);
    }
    e.clap->stop_processing(e.clap);
  });
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(e.LoadState(states[round % 2])) << "round " << round;
    for (int n = 0; n < 3; ++n) {
      e.RunMainThreadCallback();
      GraphPixels(e);
    }
  }
  drawing.store(false);
  audio.join();
  EXPECT_GE(blocks.load(), 200);

  // Quiet again: the next drawing shows the instance's settings and file as they now are.
  e.RunMainThreadCallback();
  EditorInstance fresh;
  ASSERT_TRUE(fresh.LoadState(e.SaveState()));
  fresh.RunMainThreadCallback();
  EXPECT_TRUE(GraphPixels(e) == GraphPixels(fresh))
      << "the graph after the changes differs from a fresh instance with the same state";
}

} // namespace
