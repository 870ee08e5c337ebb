// The whole editor as the plug-in draws it, at both scales, held against golden images in
// tests/data/graphics: QUILLMOOR_UPDATE_GOLDEN=1 rewrites them.
#include "tests/editor/EditorInstance.h"
#include "tests/graphics/GoldenImage.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kMeasurement = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";

struct Look {
  const char* name;
  std::function<void(EditorInstance&)> set;
};

const Look kLooks[] = {
    {"defaults", [](EditorInstance&) {}},
    {"measurement",
     [](EditorInstance& e) {
       ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), kMeasurement)));
       e.Set(ParamId::kTargetLevel, 0.1); // 12 dB subtracted from the measurement
       e.Set(ParamId::BandGain(3), 0.4);
       e.Set(ParamId::BandQ(3), 0.6);
     }},
    {"bands-off",
     [](EditorInstance& e) {
       for (int band : {2, 5, 9, 12})
         e.Set(ParamId::BandOn(band), 0.0);
       e.Set(ParamId::BandGain(5), 0.2); // a switched-off band's setting shows on its handle only
     }},
    {"bypassed",
     [](EditorInstance& e) {
       e.Set(ParamId::BandGain(7), 0.75);
       e.Set(ParamId::kBypass, 1.0);
     }},
    {"splash", [](EditorInstance& e) { e.Set(ParamId::kSplashScreen, 1.0); }},
};

TEST(EditorRender, WholeEditorAtBothScales) {
  for (const Look& look : kLooks) {
    for (int scale : {kScaleFull, kScaleHalf}) {
      SCOPED_TRACE(look.name);
      EditorInstance e;
      look.set(e);
      const std::string golden =
          std::string("editor-") + look.name + (scale == kScaleFull ? "-full.png" : "-half.png");
      ExpectMatchesGolden(*e.Render(scale), golden.c_str());
    }
  }
}

} // namespace

// Every change redraws all it drew: wide texts replaced by narrow ones, the fader and the plate
// moved, a status that goes, each change redrawn on its own and its area copied to a screen as the
// window does. The screen then shows what an editor drawn afresh with the final settings shows.
TEST(EditorRender, ScreenAfterEachRedrawShowsNoStalePixels) {
  using Change = std::pair<clap_id, double>;
  std::vector<Change> wide = {{ParamId::kOut, 0.0}, {ParamId::kTargetLevel, 1.0}};
  std::vector<Change> narrow = {{ParamId::kUnloadResponse, 1.0},
                                {ParamId::kFreqResponse, 0.0},
                                {ParamId::kOut, 0.5},
                                {ParamId::kTargetLevel, 0.0}};
  for (int band = 1; band <= 12; ++band) {
    wide.push_back({ParamId::BandGain(band), 0.0});
    wide.push_back({ParamId::BandFreq(band), 0.995});
    narrow.push_back({ParamId::BandGain(band), 0.5});
    narrow.push_back({ParamId::BandFreq(band), 0.1});
  }
  const auto setUp = [&](EditorInstance& e) {
    ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), "/no such folder/Headphone Measurement.csv")));
    for (const Change& change : wide)
      e.Set(change.first, change.second);
  };
  for (int scale : {kScaleFull, kScaleHalf}) {
    EditorInstance redrawn;
    setUp(redrawn);
    const RasterBitmap& drawn = *redrawn.Render(scale);
    std::vector<uint32_t> screen(size_t(drawn.GetWidth()) * drawn.GetHeight());
    const auto copyToScreen = [&](const IRECT& area) {
      for (int y = area.T >> scale; y < std::min(area.B >> scale, drawn.GetHeight()); ++y)
        for (int x = area.L >> scale; x < std::min(area.R >> scale, drawn.GetWidth()); ++x)
          screen[size_t(y) * drawn.GetWidth() + x] = drawn.GetBits()[y * drawn.GetRowSpan() + x];
    };
    copyToScreen(IRECT(0, 0, 1600, 1054));
    for (const Change& change : narrow) {
      redrawn.Set(change.first, change.second);
      IRECT area;
      if (redrawn.graphics->IsDirty(&area)) {
        redrawn.graphics->Draw(&area);
        copyToScreen(area);
      }
    }

    EditorInstance fresh;
    setUp(fresh);
    for (const Change& change : narrow)
      fresh.Set(change.first, change.second);
    const RasterBitmap& expected = *fresh.Render(scale);
    int stale = 0;
    for (int y = 0; y < expected.GetHeight(); ++y)
      for (int x = 0; x < expected.GetWidth(); ++x)
        stale += screen[size_t(y) * expected.GetWidth() + x] !=
                 expected.GetBits()[y * expected.GetRowSpan() + x];
    EXPECT_EQ(stale, 0) << "scale " << scale << ": pixels left from before the changes";
  }
}
