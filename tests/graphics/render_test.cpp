// A scene of stock controls with the real built-in artwork and fonts, drawn at both scales and
// held against golden images (tests/graphics/GoldenImage.h).

#include "framework/IParam.h"
#include "raster/RasterPNG.h"
#include "tests/graphics/GoldenImage.h"
#include "tests/graphics/GraphicsTestPlug.h"
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The editor's resource pairs this scene uses.
const IBitmapResource kFullTable[] = {{100, "img/bg@2x.png"},
                                      {110, "img/on_off@2x.png"},
                                      {120, "img/view_switch@2x.png"},
                                      {130, "img/qmoor_knob_60@2x.png"},
                                      {180, "img/target_response@2x.png"},
                                      {190, "img/fileX@2x.png"},
                                      {200, "img/gainHandle@2x.png"},
                                      {220, "img/bypassEQ@2x.png"},
                                      {0, nullptr}};
const IBitmapResource kHalfTable[] = {{101, "img/bg.png"},
                                      {111, "img/on_off.png"},
                                      {121, "img/view_switch.png"},
                                      {131, "img/qmoor_knob_60.png"},
                                      {181, "img/target_response.png"},
                                      {191, "img/fileX.png"},
                                      {201, "img/gainHandle.png"},
                                      {221, "img/bypassEQ.png"},
                                      {0, nullptr}};

constexpr int kSceneW = 640;
constexpr int kSceneH = 400;

// Stock controls over the top-left corner of the editor's background, bound to the test
// plug-in's parameters at chosen values.
struct RenderScene {
  TestHost host;
  GraphicsTestPlug plug{host.Get()};
  TestGraphics* graphics = plug.MakeGraphics(kSceneW, kSceneH);

  explicit RenderScene(int scale) {
    // Construction order of an editor: controls, fonts, then the link to the plug-in.
    plug.resourceTables[kScaleFull] = kFullTable;
    plug.resourceTables[kScaleHalf] = kHalfTable;
    SetParam(kParamPower, 1.0);
    SetParam(kParamGain, 0.25);
    SetParam(kParamFreq, 0.75);
    SetParam(kParamMix, 1.0);
    SetParam(kParamTrigger, 1.0);

    graphics->AttachBackground(IBitmap(101, 1600, 1054));
    const IBitmap onOff(111, 88, 36, 2), knob(131, 72, 72, 60), handle(201, 40, 36, 1),
        legend(121, 24, 24, 2), target(181, 154, 32, 1), fileX(191, 40, 40, 2),
        bypass(221, 42, 36, 2);
    Attach(new ISwitchControl(&plug, 40, 40, kParamPower, &onOff));
    Attach(new ISwitchControl(&plug, 154, 40, kParamInvert, &onOff));
    Attach(new IContactControl(&plug, 268, 38, kParamTrigger, &fileX));
    Attach(new ISwitchControl(&plug, 330, 40, kParamPower, &bypass));
    Attach(new ISwitchControl(&plug, 400, 42, kParamMode, &target));  // one frame, off: not drawn
    Attach(new ISwitchControl(&plug, 400, 90, kParamPower, &target)); // one frame, on
    Attach(new IBitmapControl(&plug, 580, 46, kParamPower, &legend));
    for (int i = 0; i < 4; ++i) {
      static const int params[] = {kParamGain, kParamFreq, kParamMix, kParamLevel};
      IKnobMultiControl* k =
          Attach(new IKnobMultiControl(&plug, 48 + 114 * i, 150, params[i], &knob));
      if (i == 3)
        k->GrayOut(true);
    }
    Attach(new IFaderControl(&plug, 40, 300, 300, kParamLevel, &handle, kFaderHorizontal));
    Attach(new IFaderControl(&plug, 560, 140, 240, kParamMix, &handle, kFaderVertical));

    const IText value(36, IColor(0xFFFFFFFF), "Bahnschrift", kTextBold, kAlignCentre);
    const IText status(32, IColor(0x69FFFFFF), "Arial", 0, kAlignLeft);
    const IText output(28, IColor(0xFF0A1F05), "Consolas", kTextBold, kAlignRight);
    const IText agency(40, IColor(0xFFE0C060), "Agency FB", 0, kAlignCentre);
    Label(IRECT(40, 40, 128, 76), value, "1"); // over its switch, as the band numbers are
    Label(IRECT(40, 230, 400, 262), value, "1000 Hz  -6.0 dB  0.71");
    Label(IRECT(14, 8, 420, 30), status, "FILE NOT FOUND: /tmp/none.csv");
    Label(IRECT(380, 340, 620, 368), output, "-12.5 dB");
    Label(IRECT(380, 300, 620, 340), agency, "QUILLMOOR");

    graphics->LoadFont(240, "img/AGENCYB.TTF");
    graphics->LoadFont(250, "img/consolab.ttf");
    graphics->LoadFont(260, "img/bahnschrift.ttf");
    plug.AttachMadeGraphics();
    EXPECT_TRUE(graphics->ApplyScale(scale));
  }

  template <class Control> Control* Attach(Control* control) {
    graphics->AttachControl(control);
    return control;
  }
  void Label(IRECT area, IText style, const char* text) {
    Attach(new ITextControl(&plug, &area, &style, text));
  }
  void SetParam(int idx, double normalized) { plug.GetParam(idx)->SetNormalized(normalized); }

  const RasterBitmap* Render() {
    IRECT area;
    graphics->IsDirty(&area);
    graphics->Draw(&area);
    return graphics->GetDrawBitmap();
  }
};

TEST(GraphicsRender, StockControlsAtBothScales) {
  struct Case {
    int scale;
    const char* golden;
  } cases[] = {{kScaleFull, "controls-full.png"}, {kScaleHalf, "controls-half.png"}};
  for (const Case& c : cases) {
    RenderScene scene(c.scale);
    const RasterBitmap* bitmap = scene.Render();
    ASSERT_EQ(bitmap->GetWidth(), kSceneW >> c.scale);
    ExpectMatchesGolden(*bitmap, c.golden);
  }
}

TEST(GraphicsRender, PartialRedrawEqualsAFreshOneInsideTheArea) {
  // A knob and a fader moved and a switch hidden, redrawn on their own, must leave within the
  // redrawn area the pixels of a scene drawn afresh. (Controls that reach out of the area draw
  // over their old selves there; outside it nothing is promised.)
  for (int scale : {kScaleFull, kScaleHalf}) {
    RenderScene edited(scale);
    edited.Render();
    edited.graphics->SetParameterFromPlug(kParamMix, 0.3, true);
    edited.graphics->GetControl(2)->Hide(true);
    IRECT area;
    ASSERT_TRUE(edited.graphics->IsDirty(&area));
    edited.graphics->Draw(&area);
    const RasterBitmap* partial = edited.graphics->GetDrawBitmap();

    RenderScene fresh(scale);
    fresh.graphics->SetParameterFromPlug(kParamMix, 0.3, true);
    fresh.graphics->GetControl(2)->Hide(true);
    const RasterBitmap* full = fresh.Render();

    int different = 0;
    for (int y = area.T >> scale; y < area.B >> scale; ++y)
      for (int x = area.L >> scale; x < area.R >> scale; ++x)
        different += partial->GetBits()[y * partial->GetRowSpan() + x] !=
                     full->GetBits()[y * full->GetRowSpan() + x];
    EXPECT_EQ(different, 0) << "scale " << scale << ": the incremental redraw left stale pixels";
  }
}

} // namespace
