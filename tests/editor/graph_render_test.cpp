// The response graph and its legend as a user sees them, held against golden images
// (tests/graphics/GoldenImage.h): the HD 650 correction over its measurement at both scales, and
// the same bypassed.

#include "response/FreqResponseReader.h"
#include "tests/editor/GraphScene.h"
#include "tests/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// AutoEq's correction for the HD 650 (tests/data/autoeq), placed on the bands as the render tool
// places it: the low shelf on band 1, the high shelf on band 12, the peaks between.
void LoadHd650(GraphScene& scene) {
  const struct {
    int type;
    double frequency, gain, Q;
  } bands[] = {{kLowShelf, 105, 6.4, 0.70},  {kPeaking, 37, 0.7, 3.96},
               {kPeaking, 118, -3.1, 0.50},  {kPeaking, 587, 0.4, 1.19},
               {kPeaking, 1227, -1.2, 2.53}, {kPeaking, 2055, 1.2, 3.23},
               {kPeaking, 3169, -1.7, 3.89}, {kPeaking, 5332, -1.1, 5.75},
               {kPeaking, 8800, 5.1, 1.42},  {kHighShelf, 10000, -2.1, 0.70}};
  for (int b = 0; b < int(std::size(bands)); ++b) {
    const int slot = b == int(std::size(bands)) - 1 ? kNumBands - 1 : b;
    scene.SetBand(slot, bands[b].type, bands[b].frequency, bands[b].gain, bands[b].Q);
  }
  // The two unused peaking bands keep their places, switched off.
  scene.SetBand(9, kPeaking, 11065.5, 0.0, 0.71, false);
  scene.SetBand(10, kPeaking, 15000.0, 3.0, 0.71, false);
  double values[kGraphPoints];
  const std::string csv = std::string(QUILLMOOR_TEST_DATA) + "/autoeq/Sennheiser HD 650.csv";
  ReadFreqResponse(csv.c_str(), false, values, kGraphPoints);
  for (int i = 0; i < kGraphPoints; ++i)
    scene.response[i].Set(values[i]);
  scene.target.Set(2.0);
  scene.ShowViews(true, true, true, true);
}

TEST(GraphRender, CorrectionOverItsMeasurementAtBothScales) {
  const struct {
    int scale;
    bool bypass;
    const char* golden;
  } cases[] = {{kScaleFull, false, "graph-hd650-full.png"},
               {kScaleHalf, false, "graph-hd650-half.png"},
               {kScaleFull, true, "graph-bypassed-full.png"}};
  for (const auto& c : cases) {
    GraphScene scene(c.scale);
    LoadHd650(scene);
    scene.bypass.Set(c.bypass);
    ExpectMatchesGolden(scene.Render(), c.golden);
  }
}

TEST(GraphRender, ScaleSwitchDrawsAsAFreshGraphOfThatScale) {
  for (int from : {kScaleFull, kScaleHalf}) {
    const int to = 1 - from;
    GraphScene switched(from), fresh(to);
    for (GraphScene* scene : {&switched, &fresh}) {
      LoadHd650(*scene);
      scene->bypass.Set(1);
    }
    switched.Render();
    switched.SwitchScale(to);
    const RasterBitmap &a = switched.Render(), &b = fresh.Render();
    int different = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x)
        different += a.GetBits()[y * a.GetRowSpan() + x] != b.GetBits()[y * b.GetRowSpan() + x];
    EXPECT_EQ(different, 0) << "switched from scale " << from << ": texts kept the old fonts";
  }
}

} // namespace
