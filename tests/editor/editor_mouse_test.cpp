// Mouse sessions on the real editor through the graphics core, as the window hands them over,
// each checked by what a host receives from the real params flush.
#include "graphics/IControls.h"
#include "tests/editor/EditorInstance.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

const IMouseMod kLeft(true);
const IMouseMod kLeftControl(true, false, false, true);
const IMouseMod kWheel(false, false, false, false, false, true);

constexpr int kSplash = 115, kTargetKnob = 114;

// Centre of band b's (1..12) column.
int BandX(int band) {
  return 54 + 114 * (band - 1) + 44;
}

// Each followed by the main-thread work of the window's next tick.
void Drag(EditorInstance& e, int x, int y, int dY, IMouseMod mod) {
  e.graphics->OnMouseDown(x, y, mod);
  e.graphics->OnMouseDrag(x, y + dY, mod);
  e.graphics->OnMouseUp(x, y + dY, mod);
  e.RunMainThreadCallback();
}

void Click(EditorInstance& e, int x, int y) {
  Drag(e, x, y, 0, kLeft);
}

TEST(EditorMouse, BandSwitchTakesClicksOnItsNumber) {
  EditorInstance e;
  Click(e, BandX(3), 650); // the switch's own strip above the number
  EXPECT_EQ(e.Flush(), (Events{"begin 2", "value 2 0", "end 2"}));
  Click(e, BandX(3), 671); // on the number label
  EXPECT_EQ(e.Flush(), (Events{"begin 2", "value 2 1", "end 2"}));
  EXPECT_EQ(e.LabelText(11 + 5 * 2 + 4), "3") << "the number label lost its text";
}

TEST(EditorMouse, KnobDragsCoarseAndFineAndDoubleClickRestoresTheDefault) {
  EditorInstance e;
  const int x = BandX(1), y = 790 + 36; // band 1's gain knob, at 0 dB (0.5)
  Drag(e, x, y, -72, kLeft);            // a knob's height up: a sixth of the range with gearing 6
  EXPECT_EQ(e.Flush(), (Events{"begin 19", "value 19 0.666667", "end 19"}));
  EXPECT_EQ(e.LabelText(77 + 1), "+8.0 dB");
  Drag(e, x, y, 72, kLeftControl); // ten times finer with Control
  EXPECT_EQ(e.Flush(), (Events{"begin 19", "value 19 0.65", "end 19"}));
  e.graphics->OnMouseDblClick(x, y, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"begin 19", "value 19 0.5", "end 19"}));
  EXPECT_EQ(e.LabelText(77 + 1), "0.0 dB");
}

TEST(EditorMouse, WheelStepsInATimedGesture) {
  EditorInstance e;
  const int x = BandX(2), y = 894 + 36; // band 2's Q knob
  const double before = e.plug.GetParam(ParamId::BandQ(2))->GetNormalized();
  e.graphics->OnMouseWheel(x, y, kWheel, 1.0f);
  e.graphics->OnMouseWheel(x, y, kWheel, 1.0f);
  // The flush reports each change at the value the parameter has then.
  char value[32];
  std::snprintf(value, sizeof value, "value 23 %.6g", before + 0.02);
  EXPECT_EQ(e.Flush(), (Events{"begin 23", value, value})) << "one gesture for both steps";
  e.plug.FlushTimedGesture(true); // the view's timer running out
  EXPECT_EQ(e.Flush(), (Events{"end 23"}));
}

TEST(EditorMouse, FaderJumpsAndDrags) {
  EditorInstance e;
  e.Render(kScaleHalf); // the handle is where it was drawn
  // The handle is 40 wide on a 168 fader: 128 of travel from x 1420; at 0 dB it spans 1484..1524.
  e.graphics->OnMouseDown(1440, 1030, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"begin 58", "value 58 0"})) << "a press beside it jumps";
  e.graphics->OnMouseDrag(1472, 1030, kLeft);
  e.graphics->OnMouseUp(1472, 1030, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"value 58 0.25", "end 58"}));
  EXPECT_EQ(e.LabelText(74), "-6.0");
}

TEST(EditorMouse, TargetPlateTakesFourHundredFortyEightUnitsFromZeroTo120) {
  EditorInstance e;
  Drag(e, 1500, 820, -448, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"begin 56", "value 56 1", "end 56"}));
  EXPECT_EQ(e.plug.GetParam(ParamId::kTargetLevel)->GetNormalized(), 1.0);
  EXPECT_EQ(e.graphics->GetControl(kTargetKnob)->GetValue(), 1.0);
}

TEST(EditorMouse, UnloadForgetsTheFile) {
  EditorInstance e;
  ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), "/tmp/headphones.csv")));
  e.graphics->OnMouseDown(1560, 936, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"begin 57", "value 57 1"}));
  EXPECT_EQ(e.Path(), "");
  e.graphics->OnMouseUp(1560, 936, kLeft);
  EXPECT_EQ(e.Flush(), (Events{"value 57 0", "end 57"}));
}

TEST(EditorMouse, SplashSpotShowsTheSplashWhichTakesTheClicksUnderIt) {
  EditorInstance e;
  Click(e, 190, 1030);
  EXPECT_EQ(e.Flush(), (Events{"begin 60", "value 60 1", "end 60"}));
  EXPECT_FALSE(e.graphics->GetControl(kSplash)->IsHidden());

  const double gain = e.plug.GetParam(ParamId::BandGain(5))->GetNormalized();
  Drag(e, BandX(5), 790 + 36, -72, kLeft); // band 5's gain knob lies under the splash
  for (const std::string& event : e.Flush())
    EXPECT_EQ(event.find("value"), std::string::npos)
        << "the click reached the controls: " << event;
  EXPECT_EQ(e.plug.GetParam(ParamId::BandGain(5))->GetNormalized(), gain);

  Click(e, 190, 1030);
  EXPECT_EQ(e.Flush(), (Events{"begin 60", "value 60 0", "end 60"}));
  EXPECT_TRUE(e.graphics->GetControl(kSplash)->IsHidden());
}

} // namespace
