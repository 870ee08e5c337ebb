// The stock controls driven through the core the way the view drives them, with the parameter
// values that result and the events that reach the host through the "clap.params" flush.

#include "framework/IParam.h"
#include "tests/graphics/GraphicsTestPlug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Clicks, drags, wheel turns, typed text and host events are fed to a small editor, and the tests
// compare control values, parameter values and the events the host receives. ControlScene builds
// the editor, links it to the plug-in and empties the event queue, so a test that uses it begins
// with nothing pending. A control changed by input writes its parameter, and FlushToHost returns
// the resulting begin, value and end events as text. IsDirty gathers and clears the redraw marks,
// and Draw must have run before a test relies on where the fader's handle is.
const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);
// The fourth argument is the control-key bit, which divides knob and fader movement by ten in the
// drag and wheel tests.
const IMouseMod kLeftControl(true, false, false, true);
const IMouseMod kWheel(false, false, false, false, false, true);
const IMouseMod kWheelControl(false, false, false, true, false, true);

// Full-scale frame sizes as the editor hands them over (unresolved bitmaps).
const IBitmap kSwitchBitmap(111, 88, 36, 2);
// With three frames the switch moves by 1/(3 - 1) = 0.5 per press, against 1 for the two-frame
// bitmap.
const IBitmap kModeBitmap(111, 88, 36, 3);
const IBitmap kKnobBitmap(131, 72, 72, 60);
const IBitmap kHandleBitmap(201, 40, 36, 1);

// One control of each kind, each bound to its own parameter, then attached to the plug-in.
struct ControlScene : EditorFixture {
  ISwitchControl* power;
  ISwitchControl* mode;
  IContactControl* trigger;
  IKnobMultiControl* knob;
  IFaderControl* fader;
  IInvisibleSwitchControl* invert;
  ITextControl* label;

  // Controls are attached before AttachMadeGraphics, because linking pushes the current parameter
  // values into them. That first push also fixes the value a double-click returns to.
  ControlScene() {
    power = Attach(new ISwitchControl(&plug, 100, 100, kParamPower, &kSwitchBitmap));
    mode = Attach(new ISwitchControl(&plug, 300, 100, kParamMode, &kModeBitmap));
    trigger = Attach(new IContactControl(&plug, 500, 100, kParamTrigger, &kSwitchBitmap));
    knob = Attach(new IKnobMultiControl(&plug, 100, 300, kParamMix, &kKnobBitmap));
    knob->mGearing = 6.0;
    // The length of 236 less the 36-unit handle leaves 200 units of travel, the divisor behind the
    // fader values expected below.
    fader = Attach(new IFaderControl(&plug, 300, 300, 236, kParamLevel, &kHandleBitmap));
    const IRECT invertArea(500, 300, 600, 340);
    invert = Attach(new IInvisibleSwitchControl(&plug, &invertArea, kParamInvert));
    // Clicks at (120, 110) land in this area and in the switch's, so the switch tests also depend
    // on the label refusing hits.
    const IRECT labelArea(100, 100, 188, 136); // over the power switch
    label = Attach(new ITextControl(&plug, &labelArea, nullptr, "1"));
    plug.AttachMadeGraphics();
    FlushAndForget();
  }

  template <class Control> Control* Attach(Control* control) {
    graphics->AttachControl(control);
    return control;
  }
  void FlushAndForget() {
    plug.FlushToHost();
    plug.calls.clear();
  }
  double Param(int idx) { return plug.GetParam(idx)->GetNormalized(); }
  void Click(int x, int y, IMouseMod mod = kLeft) {
    graphics->OnMouseDown(x, y, mod);
    graphics->OnMouseUp(x, y, mod);
  }
  bool Dirty(IControl* control) { return (control->GetFlags() & kControlDirty) != 0; }
  // IsDirty is called for its side effect: it clears the marks as it gathers the area. The area
  // itself is dropped and nothing is drawn.
  void CleanAll() {
    IRECT area;
    graphics->IsDirty(&area);
  }
};

TEST(StockControls, SwitchesStepAndReportEachPress) {
  ControlScene s;
  s.Click(120, 110);
  EXPECT_EQ(s.Param(kParamPower), 1.0);
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"begin 0", "value 0 1", "end 0"}));
  s.Click(120, 110);
  EXPECT_EQ(s.Param(kParamPower), 0.0);

  // The switch starts at 0, so the third press proves the wrap from the last frame back to the
  // first.
  const double steps[] = {0.5, 1.0, 0.0};
  for (double expected : steps) {
    s.Click(320, 110);
    EXPECT_EQ(s.mode->GetValue(), expected) << "three-frame switch goes 0, 0.5, 1, 0";
    EXPECT_EQ(s.Param(kParamMode), expected);
  }
}

TEST(StockControls, DoubleClickOnASwitchIsASecondPress) {
  // The host reads a value event's value when it flushes, so each step is flushed on its own.
  ControlScene s;
  s.graphics->OnMouseDown(120, 110, kLeft);
  s.graphics->OnMouseUp(120, 110, kLeft);
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"begin 0", "value 0 1", "end 0"}));
  // The double-click takes the place of the second mouse-down and returns true, unlike a knob's,
  // so the mouse-up that follows ends a normal press.
  EXPECT_TRUE(s.graphics->OnMouseDblClick(120, 110, kLeft));
  s.graphics->OnMouseUp(120, 110, kLeft);
  EXPECT_EQ(s.Param(kParamPower), 0.0) << "two steps end where they started";
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"begin 0", "value 0 0", "end 0"}));
}

TEST(StockControls, ContactReportsPressAndReleaseAnywhere) {
  ControlScene s;
  s.graphics->OnMouseDown(520, 110, kLeft);
  EXPECT_EQ(s.Param(kParamTrigger), 1.0);
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"begin 5", "value 5 1"}));
  // The release has to go to the control that took the press, not to whatever lies under the
  // pointer, or the trigger would stay at 1.
  s.graphics->OnMouseUp(900, 900, kLeft); // released far off the button
  EXPECT_EQ(s.Param(kParamTrigger), 0.0);
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"value 5 0", "end 5"}));
}

TEST(StockControls, RightClickOpensTextEntryOnlyOnKnobsAndFaders) {
  ControlScene s;
  s.Click(120, 110, kRight);
  s.Click(520, 110, kRight);
  EXPECT_EQ(s.graphics->promptControl, nullptr) << "switches and contacts take no text entry";
  EXPECT_EQ(s.Param(kParamPower), 0.0) << "a right click must not toggle the switch";

  s.FlushAndForget();
  s.Click(130, 330, kRight);
  EXPECT_EQ(s.graphics->promptControl, s.knob);
  EXPECT_EQ(s.graphics->promptParam, s.plug.GetParam(kParamMix));
  EXPECT_EQ(s.graphics->promptRect, IRECT(100, 300, 172, 372)) << "knob: its target area";
  EXPECT_EQ(s.plug.FlushToHost(), Events{}) << "opening the field is no gesture yet";

  IRECT area;
  s.graphics->IsDirty(&area);
  s.graphics->Draw(&area); // places the fader's handle
  // The pointer is on the fader but above the handle, which shows that the field follows the
  // handle and not the click.
  s.Click(310, 310, kRight);
  EXPECT_EQ(s.graphics->promptControl, s.fader);
  // A level of 2/3 puts the handle's top at 300 + trunc(200/3) = 366; the 40 by 36 frame then
  // gives the right edge 340 and the bottom 402.
  EXPECT_EQ(s.graphics->promptRect, IRECT(300, 366, 340, 402)) << "fader: over its handle";
  EXPECT_TRUE(s.fader->GetFlags() & kControlDirtyAlso) << "text entry redraws the control";
}

// A value label under a knob opens the knob's own field on a right-click and on a double-click;
// a plain click on it does nothing, and a label of no control takes no click at all.
TEST(StockControls, ValueLabelOpensItsKnobsTextEntry) {
  ControlScene s;
  const IRECT area(100, 380, 188, 406);
  ITextControl* value = s.Attach(new ITextControl(&s.plug, &area, nullptr, "0.50"));
  value->SetValuedControl(s.knob);
  s.Click(120, 390);
  EXPECT_EQ(s.graphics->promptControl, nullptr);
  for (bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double-click" : "right-click");
    // Cleared on every pass, or the field opened by the first gesture would satisfy the check on
    // the second.
    s.graphics->promptControl = nullptr;
    if (doubleClick)
      s.graphics->OnMouseDblClick(120, 390, kLeft);
    else
      s.graphics->OnMouseDown(120, 390, kRight);
    s.graphics->OnMouseUp(120, 390, doubleClick ? kLeft : kRight);
    EXPECT_EQ(s.graphics->promptControl, s.knob);
    EXPECT_EQ(s.graphics->promptRect, IRECT(100, 300, 172, 372)) << "the knob's own field";
    EXPECT_EQ(s.plug.FlushToHost(), Events{});
  }
  s.graphics->promptControl = nullptr;
  s.Click(120, 110, kRight); // the unlinked label over the power switch
  EXPECT_EQ(s.graphics->promptControl, nullptr);
}

TEST(StockControls, KnobDragsVerticallyWithFineControlKey) {
  ControlScene s;
  const double start = s.Param(kParamMix);
  s.graphics->OnMouseDown(130, 330, kLeft);
  s.graphics->OnMouseDrag(130, 320, kLeft); // ten units up
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), start + 10.0 / 432.0) << "72 units x gearing 6";
  s.graphics->OnMouseDrag(160, 320, kLeft); // sideways only
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), start + 10.0 / 432.0) << "horizontal motion moved it";
  // Each drag counts from the previous pointer position: ten units down at a tenth of the rate
  // take off 10/4320 = 1/432, which leaves 9/432.
  s.graphics->OnMouseDrag(160, 330, kLeftControl);
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), start + 9.0 / 432.0) << "control key: ten times finer";
  s.graphics->OnMouseUp(160, 330, kLeft);
  EXPECT_DOUBLE_EQ(s.Param(kParamMix), s.knob->GetValue());
  const Events events = s.plug.FlushToHost();
  // Begin, two values and end: the sideways drag changed nothing and so adds no event.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events.front(), "begin 3");
  EXPECT_EQ(events.back(), "end 3");
}

TEST(StockControls, KnobAndFaderClampAtTheEnds) {
  ControlScene s;
  s.graphics->OnMouseDown(130, 330, kLeft);
  s.graphics->OnMouseDrag(130, -5000, kLeft);
  EXPECT_EQ(s.Param(kParamMix), 1.0);
  // Cleared with the knob already at its end and the button still down, so any call recorded next
  // comes from the second drag.
  s.plug.calls.clear();
  s.graphics->OnMouseDrag(130, -6000, kLeft);
  EXPECT_TRUE(s.plug.calls.empty()) << "an edit that changes nothing must not be reported";
  s.graphics->OnMouseUp(130, -6000, kLeft);
}

TEST(StockControls, DoubleClickReturnsToTheValueFirstPushed) {
  ControlScene s;
  const double initial = s.knob->GetValue();
  // A knob returns false here, where a switch returns true. The reset is complete within this one
  // call, so the gesture is already closed without a mouse-up.
  EXPECT_FALSE(s.graphics->OnMouseDblClick(130, 330, kLeft));
  EXPECT_EQ(s.plug.FlushToHost(), (Events{"begin 3", "end 3"})) << "at its default: no value";

  s.graphics->SetParameterFromPlug(kParamMix, 80.0, false); // host automation, plain value
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), 0.8);
  EXPECT_FALSE(s.graphics->OnMouseDblClick(130, 330, kLeft));
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), initial) << "the default is the first pushed value";
  EXPECT_DOUBLE_EQ(s.Param(kParamMix), initial);
  EXPECT_EQ(s.plug.FlushToHost().size(), 3u) << "begin, value, end";
}

TEST(StockControls, WheelStepsNeedTheWheelOrControlBit) {
  struct Case {
    IMouseMod mod;
    float d;
    double change;
  } cases[] = {{kWheel, 2.0f, 0.02}, {kWheelControl, -3.0f, -0.003}, {IMouseMod(), 5.0f, 0.0}};
  // A fresh scene per case keeps each change measured from the default. One wheel unit is worth
  // 0.01, or 0.001 with the control bit: 2 gives 0.02, and -3 with control gives -0.003. With
  // neither bit the 5 units do nothing.
  for (const Case& c : cases) {
    ControlScene s;
    const double knobStart = s.knob->GetValue();
    const double faderStart = s.fader->GetValue();
    s.graphics->OnMouseWheel(130, 330, c.mod, c.d);
    s.graphics->OnMouseWheel(310, 400, c.mod, c.d);
    EXPECT_NEAR(s.knob->GetValue() - knobStart, c.change, 1e-12) << "knob, d " << c.d;
    EXPECT_NEAR(s.fader->GetValue() - faderStart, c.change, 1e-12) << "fader, d " << c.d;
  }
}

TEST(StockControls, FaderJumpsOnlyWhenClickedBesideItsHandle) {
  ControlScene s;
  IRECT area;
  s.graphics->IsDirty(&area);
  s.graphics->Draw(&area);
  // level -20 dB of -60..0: 2/3; travel 200, so the handle top is at 300 + trunc(200/3) = 366
  const double start = s.fader->GetValue();
  s.Click(320, 380);
  EXPECT_EQ(s.fader->GetValue(), start) << "a click on the handle moved it";
  // Centring puts the handle's top at 318 - 18 = 300, the start of the travel, and so the value at
  // 1.
  s.Click(320, 318);
  EXPECT_DOUBLE_EQ(s.fader->GetValue(), 1.0) << "handle centred on the pointer, clamped at top";
  // The top goes to 418 - 18 = 400, halfway through the travel from 300 to 500: 1 - 100/200 = 0.5.
  s.Click(320, 418);
  EXPECT_DOUBLE_EQ(s.fader->GetValue(), 0.5);
  s.graphics->OnMouseDown(320, 520, kLeft); // below the travel: clamped to the bottom
  EXPECT_EQ(s.fader->GetValue(), 0.0);
  // The drag counts from the pointer at 520, not from the clamped handle, so the value is 20/200 =
  // 0.1.
  s.graphics->OnMouseDrag(320, 500, kLeft);
  EXPECT_DOUBLE_EQ(s.fader->GetValue(), 0.1) << "20 units up of 200";
  s.graphics->OnMouseDrag(320, 400, kLeftControl);
  EXPECT_DOUBLE_EQ(s.fader->GetValue(), 0.15) << "control key: ten times finer";
  s.graphics->OnMouseUp(320, 400, kLeft);
}

TEST(StockControls, WheelTurnReachesTheHostAsOneGesture) {
  ControlScene s;
  const double start = s.knob->GetValue();
  for (int i = 0; i < 3; ++i)
    s.graphics->OnMouseWheel(130, 330, kWheel, 1.0f);
  EXPECT_NEAR(s.Param(kParamMix), start + 0.03, 1e-12);
  // Steps that arrive while a gesture is open add only a value, so three steps give 1 + 3 events.
  const Events turning = s.plug.FlushToHost();
  ASSERT_EQ(turning.size(), 4u) << "one begin and a value per step";
  EXPECT_EQ(turning.front(), "begin 3");
  EXPECT_EQ(s.plug.FlushToHost(), Events{}) << "the gesture must stay open until the timer";
  // A wheel has no release to end the gesture, so the timer does it; no further value is sent.
  s.plug.FlushTimedGesture(true); // the view's parameter-change timer ran out
  EXPECT_EQ(s.plug.FlushToHost(), Events{"end 3"});
}

TEST(StockControls, AttachingTheEditorPushesEveryParameter) {
  EditorFixture f;
  auto* knob = new IKnobMultiControl(&f.plug, 0, 0, kParamGain, &kKnobBitmap);
  auto* power = new ISwitchControl(&f.plug, 100, 0, kParamPower, &kSwitchBitmap);
  f.graphics->AttachControl(knob);
  f.graphics->AttachControl(power);
  // Set after the controls were made and before linking, so the values checked below come from the
  // push in AttachMadeGraphics.
  f.plug.GetParam(kParamGain)->SetNormalized(0.2);
  f.plug.GetParam(kParamPower)->SetNormalized(1.0);
  f.plug.AttachMadeGraphics();
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.2);
  EXPECT_EQ(power->GetValue(), 1.0);
  EXPECT_TRUE(f.plug.calls.empty()) << "pushing values to the editor must not report them back";
}

TEST(StockControls, InvisibleSwitchTogglesAndNeverDraws) {
  ControlScene s;
  s.Click(550, 320);
  EXPECT_EQ(s.Param(kParamInvert), 1.0);
  EXPECT_TRUE(s.invert->GetRECT().Empty()) << "it must have no drawing area";
  s.Click(550, 320);
  EXPECT_EQ(s.Param(kParamInvert), 0.0);
}

TEST(StockControls, TextLabelsLetClicksThroughAndRedrawOnlyOnChange) {
  ControlScene s;
  EXPECT_FALSE(s.label->IsHit(120, 110));
  s.CleanAll();
  s.label->SetTextFromPlug("1");
  EXPECT_FALSE(s.Dirty(s.label)) << "the same text must cause no redraw";
  s.label->SetTextFromPlug("12");
  EXPECT_TRUE(s.Dirty(s.label));
  char text[SharedText::kCapacity];
  s.label->GetText(text);
  EXPECT_STREQ(text, "12");
}

TEST(StockControls, LabelTextIsInPlaceBeforeTheRedrawMark) {
  // The drawing thread may scan and draw as soon as the mark is set.
  struct Observed : ITextControl {
    using ITextControl::ITextControl;
    // The setting thread: notes the text at the moment of marking.
    void SetDirty(bool push) override {
      GetText(seen);
      ITextControl::SetDirty(push);
    }
    // Starts zeroed, so the comparison also fails if the label never marks itself.
    char seen[SharedText::kCapacity] = {};
  };
  const IRECT area(0, 0, 100, 20);
  Observed label(nullptr, &area, nullptr, "old");
  label.SetTextFromPlug("new");
  EXPECT_STREQ(label.seen, "new") << "marked dirty while the old text was still stored";
}

TEST(StockControls, ValuesFromThePlugInRedrawOnlyOnChange) {
  ControlScene s;
  s.CleanAll();
  s.graphics->SetParameterFromPlug(kParamMix, s.knob->GetValue(), true);
  EXPECT_FALSE(s.Dirty(s.knob));
  s.graphics->SetParameterFromPlug(kParamMix, 0.25, true);
  EXPECT_TRUE(s.Dirty(s.knob));
  EXPECT_TRUE(s.plug.calls.empty()) << "values from the plug-in must not be reported back";
}

TEST(StockControls, HostAutomationReachesTheControls) {
  ControlScene s;
  const clap_plugin* plugin = s.plug.GetClapPlugin();
  auto params =
      static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  ASSERT_NE(params, nullptr);
  InputEvents in;
  clap_event_param_value event = {};
  event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  event.param_id = kParamMix;
  // In CLAP, -1 for note, port, channel and key is a wildcard, so the event addresses the
  // parameter as a whole.
  event.note_id = -1;
  event.port_index = event.channel = event.key = -1;
  event.value = 0.75;
  in.Add(event);
  OutputEvents out;
  // CLAP lets a host call flush on the audio thread, so this call may only take the value in; the
  // knob stays at 0.5 until on_main_thread passes it on.
  params->flush(plugin, in.Get(), out.Get());
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), 0.5) << "a control touched off the main thread";
  plugin->on_main_thread(plugin);
  EXPECT_DOUBLE_EQ(s.knob->GetValue(), 0.75);
  EXPECT_EQ(out.Count(), 0u) << "host changes must not be echoed";
}

TEST(StockControls, HiddenControlsTakeNoInputAndStayClean) {
  ControlScene s;
  s.power->Hide(true);
  // Hide may mark the control itself; cleaning here leaves SetDirty below as the only possible
  // source of a mark.
  s.CleanAll();
  s.power->SetDirty(false);
  EXPECT_FALSE(s.Dirty(s.power));
  s.Click(120, 110);
  EXPECT_EQ(s.Param(kParamPower), 0.0);
  s.power->Hide(false);
  EXPECT_TRUE(s.Dirty(s.power));
}

TEST(StockControls, EnteredTextIsOneGestureAndARefusedTextNone) {
  constexpr double kRefused = -1.0;
  struct Case {
    const char* text;
    int param;
    double expected;
  } cases[] = {
      {"Inverted", kParamInvert, 1.0}, // a display text of the parameter
      {"  6.0 dB", kParamGain, 0.75},  // a number, leading blanks and trailing units
      {"99", kParamGain, 1.0},         // out of range is clamped
      {"garbage", kParamGain, kRefused}, {"6 dBx", kParamGain, kRefused},
      {"", kParamGain, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    ControlScene s;
    IKnobMultiControl* gain =
        s.Attach(new IKnobMultiControl(&s.plug, 700, 700, kParamGain, &kKnobBitmap));
    IControl* target = c.param == kParamInvert ? static_cast<IControl*>(s.invert) : gain;
    // The parameter and its new knob start at 0.1, which differs from the accepted results 0.75
    // and 1.0. An accepted text therefore has to change the value; an unchanged one could give
    // begin and end with no value between them.
    s.plug.GetParam(kParamGain)->SetNormalized(0.1);
    gain->SetValueFromPlug(0.1);
    const double before = s.Param(c.param);
    s.graphics->SetFromEnteredText(target, s.plug.GetParam(c.param), c.text);
    const Events events = s.plug.FlushToHost();
    if (c.expected == kRefused) {
      EXPECT_EQ(s.Param(c.param), before) << "a refused text changed the value";
      EXPECT_TRUE(events.empty()) << "a refused text reached the host";
      continue;
    }
    EXPECT_DOUBLE_EQ(s.Param(c.param), c.expected);
    const std::string id = std::to_string(c.param);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "begin " + id);
    // rfind with position 0 tests for a prefix; the number after it is left out, since the
    // parameter has already been compared.
    EXPECT_EQ(events[1].rfind("value " + id + " ", 0), 0u) << events[1];
    EXPECT_EQ(events[2], "end " + id);
  }
}

} // namespace
