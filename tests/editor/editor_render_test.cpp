// The whole editor as the plug-in draws it, at both scales, held against golden images in
// tests/data/graphics: QUILLMOOR_UPDATE_GOLDEN=1 rewrites them.
#include "tests/editor/EditorInstance.h"
#include "tests/graphics/GoldenImage.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
