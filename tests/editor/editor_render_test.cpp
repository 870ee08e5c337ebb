// The whole editor as the plug-in draws it, at both scales, held against golden images in
// tests/data/graphics: QUILLMOOR_UPDATE_GOLDEN=1 rewrites them.
#include "tests/editor/EditorInstance.h"
#include "tests/graphics/GoldenImage.h"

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
       e.Set(56, 0.1); // 12 dB subtracted from the measurement
       e.Set(19 + 3 * 2, 0.4);
       e.Set(20 + 3 * 2, 0.6);
     }},
    {"bands-off",
     [](EditorInstance& e) {
       for (int band : {2, 5, 9, 12})
         e.Set(band - 1, 0.0);
       e.Set(19 + 3 * 4, 0.2); // a switched-off band's setting shows on its handle only
     }},
    {"bypassed",
     [](EditorInstance& e) {
       e.Set(19 + 3 * 6, 0.75);
       e.Set(59, 1.0);
     }},
    {"splash", [](EditorInstance& e) { e.Set(60, 1.0); }},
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
