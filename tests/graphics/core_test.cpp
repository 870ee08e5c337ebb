// The graphics core's own rules: the dirty scan, hit testing and how mouse, wheel and keys reach
// controls and open and close parameter gestures.

#include "tests/graphics/GraphicsTestPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every handler the core calls on it; all run on the editor thread (the test's).
class ProbeControl : public IControl {
public:
  // The log and the name are kept as pointers, not copied, so both must outlive every handler
  // call. Tests pass a string literal for the name and the scene's own vector for the log.
  ProbeControl(IAudioPlugin* plug, int paramIdx, IRECT rect, std::vector<std::string>* log,
               const char* name, uint32_t flags = kControlDirty)
      : IControl(plug, paramIdx, rect, flags), mLog(log), mName(name) {}

  void OnMouseDown(int x, int y, IMouseMod) override { Log("down", x, y); }
  void OnMouseUp(int x, int y, IMouseMod) override { Log("up", x, y); }
  // Logs the distance the core computed, not the position. A move from (120, 150) to (125, 140)
  // shows as "drag 5,-10", so a lost or doubled step is visible in the text.
  void OnMouseDrag(int, int, int dX, int dY, IMouseMod) override { Log("drag", dX, dY); }
  void OnMouseDblClick(int x, int y, IMouseMod) override { Log("dbl", x, y); }
  // The cast drops any fraction, so tests must send whole steps: 0.5 would be logged as 0. The
  // second number is a filler to fit the common format.
  void OnMouseWheel(int, int, IMouseMod, float d) override { Log("wheel", int(d), 0); }
  void OnMouseOver(int x, int y, IMouseMod) override { Log("over", x, y); }
  void OnMouseOut() override { mLog->push_back(std::string(mName) + " out"); }
  // Accepts one key and refuses all others, which lets a test see that the core hands back the
  // control's own answer in both directions.
  bool OnKeyDown(int, int, IMouseMod, int key) override {
    Log("key", key, 0);
    return key == 'A';
  }
  void Draw(IGraphics*) override { mLog->push_back(std::string(mName) + " draw"); }

private:
  // Builds entries such as "low drag 5,-10". Expected strings in the tests are compared word for
  // word, so a change of format here breaks all of them.
  void Log(const char* what, int a, int b) {
    mLog->push_back(std::string(mName) + " " + what + " " + std::to_string(a) + "," +
                    std::to_string(b));
  }
  std::vector<std::string>* mLog;
  const char* mName;
};

// Two probes: "low" bound to gain at (100, 100, 200, 200) and "top" bound to mix over its right
// half (150, 100, 250, 200); an unbound "free" at (400, 100, 500, 200).
struct ProbeScene : EditorFixture {
  // The probes hold this vector's address, so a scene must stay where it was built and not be
  // copied or moved.
  std::vector<std::string> log;
  // Attach order fixes both the indices and the stacking: low is 0, top is 1 and free is 2. Tests
  // rely on these numbers in GetControl, SetKeyboardFocus and GetMouseOver.
  ProbeScene() {
    graphics->AttachControl(
        new ProbeControl(&plug, kParamGain, IRECT(100, 100, 200, 200), &log, "low"));
    graphics->AttachControl(
        new ProbeControl(&plug, kParamMix, IRECT(150, 100, 250, 200), &log, "top"));
    graphics->AttachControl(new ProbeControl(&plug, -1, IRECT(400, 100, 500, 200), &log, "free"));
    plug.AttachMadeGraphics();
    // Drops what was recorded while the scene was set up, so that Gestures() shows the test's own
    // actions and nothing else.
    plug.calls.clear();
  }
  // Gesture calls as "b1", "e3".
  std::string Gestures() const {
    std::string s;
    // Entries of kind 'c' are left out; what remains is the order in which gestures begin and end.
    for (const auto& c : plug.calls)
      if (c.kind != 'c')
        s += (s.empty() ? "" : " ") + std::string(1, c.kind) + std::to_string(c.param);
    return s;
  }
  std::string Log() const {
    std::string s;
    for (const auto& l : log)
      s += (s.empty() ? "" : "; ") + l;
    return s;
  }
};

const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);

// Each case gets a fresh scene, because several of them end with a press still captured or a
// gesture still open, which would leak into the next. In the expected gestures 1 is the low
// probe's parameter and 3 is the top one's.
TEST(GraphicsCore, MouseRoutingAndGestures) {
  struct Case {
    const char* name;
    std::function<void(IGraphics*)> actions;
    const char* gestures;
    const char* handlers;
  } cases[] = {
      {"press and release on a bound control",
       [](IGraphics* g) {
         // x = 120 lies in low alone, since top starts at 150.
         g->OnMouseDown(120, 150, kLeft);
         g->OnMouseUp(120, 150, kLeft);
       },
       "b1 e1", "low down 120,150; low up 120,150"},
      {"the later control lies on top",
       [](IGraphics* g) {
         // x = 160 lies in both low (100 to 200) and top (150 to 250), so the result depends on
         // stacking alone.
         g->OnMouseDown(160, 150, kLeft);
         g->OnMouseUp(160, 150, kLeft);
       },
       "b3 e3", "top down 160,150; top up 160,150"},
      {"release goes to the pressed control even off it",
       [](IGraphics* g) {
         g->OnMouseDown(120, 150, kLeft);
         g->OnMouseUp(450, 150, kLeft);
       },
       "b1 e1", "low down 120,150; low up 450,150"},
      {"press on empty space captures nothing; the release goes to what is under the mouse",
       [](IGraphics* g) {
         // Without a press there is no gesture to end, so the release reaches low's handler but
         // leaves the gesture list empty.
         g->OnMouseDown(10, 10, kLeft);
         g->OnMouseUp(120, 150, kLeft);
       },
       "", "low up 120,150"},
      {"a press after a lost release ends the old gesture first",
       [](IGraphics* g) {
         // The second press closes low's gesture but does not call its release handler: the log
         // has "e1" without a matching "low up".
         g->OnMouseDown(120, 150, kLeft);
         g->OnMouseDown(160, 150, kLeft);
         g->OnMouseUp(160, 150, kLeft);
       },
       "b1 e1 b3 e3", "low down 120,150; top down 160,150; top up 160,150"},
      {"an unbound control gets no gesture",
       [](IGraphics* g) {
         g->OnMouseDown(450, 150, kLeft);
         g->OnMouseUp(450, 150, kLeft);
       },
       "", "free down 450,150; free up 450,150"},
      {"a drag at the same position is dropped, the next one reports the whole distance",
       [](IGraphics* g) {
         // The first drag repeats the press position and is dropped. The second reports 5,-10 from
         // the press, the third repeats it and is dropped, and the last is measured from (125,
         // 140), giving 5,1. With no release the gesture stays open, hence "b1" alone.
         g->OnMouseDown(120, 150, kLeft);
         g->OnMouseDrag(120, 150, kLeft);
         g->OnMouseDrag(125, 140, kLeft);
         g->OnMouseDrag(125, 140, kLeft);
         g->OnMouseDrag(130, 141, kLeft);
       },
       "b1", "low down 120,150; low drag 5,-10; low drag 5,1"},
      {"drags without a capture go nowhere", [](IGraphics* g) { g->OnMouseDrag(120, 150, kLeft); },
       "", ""},
      {"a double-click on a plain control is its own gesture",
       [](IGraphics* g) { EXPECT_FALSE(g->OnMouseDblClick(120, 150, kLeft)); }, "b1 e1",
       "low dbl 120,150"},
      {"a right double-click is a press; the release ends it",
       [](IGraphics* g) {
         // The right button turns the double-click into an ordinary press: the probe hears "down"
         // instead of "dbl", the answer is true, and the gesture stays open until the release.
         EXPECT_TRUE(g->OnMouseDblClick(120, 150, kRight));
         g->OnMouseUp(120, 150, kRight);
       },
       "b1 e1", "low down 120,150; low up 120,150"},
      {"a double-click on nothing answers false",
       [](IGraphics* g) { EXPECT_FALSE(g->OnMouseDblClick(10, 10, kLeft)); }, "", ""},
      {"the wheel on an unbound control sends no gesture",
       [](IGraphics* g) { g->OnMouseWheel(450, 150, IMouseMod(), 1.0f); }, "", "free wheel 1,0"},
      {"the wheel goes to the captured control wherever the mouse is",
       [](IGraphics* g) {
         // Free holds the capture, so low hears nothing although the wheel turns above it. Free is
         // unbound, so neither the press nor the wheel opens a gesture.
         g->OnMouseDown(450, 150, kLeft);
         g->OnMouseWheel(120, 150, IMouseMod(), -1.0f);
       },
       "", "free down 450,150; free wheel -1,0"},
  };
  for (const Case& c : cases) {
    ProbeScene scene;
    c.actions(scene.graphics);
    EXPECT_EQ(scene.Gestures(), c.gestures) << c.name;
    EXPECT_EQ(scene.Log(), c.handlers) << c.name;
  }
}

TEST(GraphicsCore, DoubleClickActsAsPressWhenTheControlAsksForIt) {
  ProbeScene scene;
  // Passing flags replaces the default argument, so kControlDirty has to be repeated beside
  // kControlDblAsClick.
  scene.graphics->AttachControl(new ProbeControl(&scene.plug, kParamPower, IRECT(0, 300, 50, 350),
                                                 &scene.log, "sw",
                                                 kControlDirty | kControlDblAsClick));
  EXPECT_TRUE(scene.graphics->OnMouseDblClick(10, 310, kLeft));
  // The switch is the fourth control attached, hence index 3. The capture must be held here, or
  // the release below would not be tied to this press.
  EXPECT_EQ(scene.graphics->GetMouseCapture(), 3);
  scene.graphics->OnMouseUp(10, 310, kLeft);
  EXPECT_EQ(scene.Gestures(), "b0 e0");
  EXPECT_EQ(scene.Log(), "sw down 10,310; sw up 10,310");
}

TEST(GraphicsCore, WheelRunIsOneTimedGesture) {
  ProbeScene scene;
  for (int i = 0; i < 3; ++i)
    scene.graphics->OnMouseWheel(120, 150, IMouseMod(false, false, false, false, false, true),
                                 1.0f);
  EXPECT_EQ(scene.Gestures(), "b1") << "steps within the timer's span belong to one gesture";
  EXPECT_EQ(scene.graphics->timerTicks, 12) << "half a second at 24 ticks per second";

  scene.plug.FlushTimedGesture(true); // what the view does when the timer runs out
  EXPECT_EQ(scene.Gestures(), "b1 e1");
  // The probe's wheel handler just logs and sets no value, so the host receives a begin and an end
  // with nothing between them.
  EXPECT_EQ(scene.plug.FlushToHost(), (std::vector<std::string>{"begin 1", "end 1"}));

  // After the flush a new step opens a new gesture on parameter 1. The step at x = 160 lands on
  // top, so that gesture is closed at once, without waiting for the timer, before "b3" opens.
  scene.graphics->OnMouseWheel(120, 150, IMouseMod(), 1.0f);
  scene.graphics->OnMouseWheel(160, 150, IMouseMod(), 1.0f);
  EXPECT_EQ(scene.Gestures(), "b1 e1 b1 e1 b3") << "a step on another parameter ends the first";
}

TEST(GraphicsCore, HitTestSkipsHiddenAndDisabledControls) {
  ProbeScene scene;
  IControl* top = scene.graphics->GetControl(1);
  top->Hide(true);
  scene.graphics->OnMouseDown(160, 150, kLeft);
  // Shown again before it is grayed, so that the second press can miss top for one reason alone.
  top->Hide(false);
  top->GrayOut(true);
  scene.graphics->OnMouseDown(170, 150, kLeft);
  scene.graphics->OnMouseUp(170, 150, kLeft);
  EXPECT_EQ(scene.Log(), "low down 160,150; low down 170,150; low up 170,150");
}

TEST(GraphicsCore, MouseOverTellsTheControlLeft) {
  ProbeScene scene;
  IGraphics* g = scene.graphics;
  g->OnMouseOver(120, 150, IMouseMod());
  g->OnMouseOver(130, 150, IMouseMod());
  g->OnMouseOver(450, 150, IMouseMod());
  g->OnMouseOver(10, 10, IMouseMod()); // nothing there: nobody hears about it
  // The newly entered control hears "over" before the old one hears "out". Moving within low
  // repeats "over" and sends no "out".
  EXPECT_EQ(scene.Log(), "low over 120,150; low over 130,150; free over 450,150; low out");
  // The move to empty space leaves the index as it was: free, number 2, still counts as the
  // control under the mouse.
  EXPECT_EQ(g->GetMouseOver(), 2);
}

TEST(GraphicsCoreDeathTest, MouseOverNeedsTracking) {
  ProbeScene scene;
  scene.graphics->SetHandleMouseOver(false);
  // The call runs in a child process, so this scene is unaffected. The text is matched against the
  // assertion's message, so rewording the condition in the core breaks the test.
  EXPECT_DEATH(scene.graphics->OnMouseOver(1, 1, IMouseMod()), "mHandleMouseOver == true");
}

TEST(GraphicsCore, KeysGoOnlyToTheFocusedControl) {
  ProbeScene scene;
  EXPECT_FALSE(scene.graphics->OnKeyDown(0, 0, IMouseMod(), 'A')) << "no focus: the view passes "
                                                                     "the key on";
  // An empty log proves that no control was even asked, which the false answer alone would not.
  EXPECT_TRUE(scene.log.empty());
  scene.graphics->SetKeyboardFocus(2);
  EXPECT_TRUE(scene.graphics->OnKeyDown(0, 0, IMouseMod(), 'A'));
  EXPECT_FALSE(scene.graphics->OnKeyDown(0, 0, IMouseMod(), kKeyLeft));
  EXPECT_FALSE(scene.graphics->OnKeyUp(0, 0, IMouseMod(), 'A')) << "the base takes no key";
}

// One pixel at half scale covers two units, so an odd edge would cut through a pixel. Left and top
// go down to even (3 to 2, 5 to 4), right and bottom go up (11 to 12, 9 to 10). Even edges stay,
// and full scale needs no widening.
TEST(GraphicsCore, IsDirtyCollectsWidensAndClears) {
  struct Case {
    int scale;
    IRECT control, expected;
  } cases[] = {
      {kScaleHalf, IRECT(3, 5, 11, 9), IRECT(2, 4, 12, 10)},
      {kScaleHalf, IRECT(4, 6, 10, 8), IRECT(4, 6, 10, 8)},
      {kScaleFull, IRECT(3, 5, 11, 9), IRECT(3, 5, 11, 9)},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.graphics->AttachControl(new IControl(&f.plug, -1, c.control));
    f.graphics->Rescale(c.scale);
    IRECT area;
    EXPECT_TRUE(f.graphics->IsDirty(&area));
    EXPECT_EQ(area, c.expected) << "scale " << c.scale;
    EXPECT_EQ(f.graphics->GetControl(0)->GetFlags() & kControlDirtyMask, 0u) << "left dirty";
    IRECT again;
    EXPECT_FALSE(f.graphics->IsDirty(&again));
    EXPECT_TRUE(again.Empty());
  }
}

TEST(GraphicsCore, IsDirtyUnitesDirtyControlsHiddenOnesIncluded) {
  ProbeScene scene;
  IRECT area;
  // Uses up the dirty marks the probes start with; otherwise all three would count in the scan
  // below.
  scene.graphics->IsDirty(&area);
  scene.graphics->GetControl(0)->SetDirty(false);
  scene.graphics->GetControl(2)->Hide(true);
  area = IRECT();
  EXPECT_TRUE(scene.graphics->IsDirty(&area));
  // The union spans both rectangles, from low's left edge at 100 to free's right edge at 500, gap
  // included.
  EXPECT_EQ(area, IRECT(100, 100, 500, 200)) << "hiding must redraw the area behind";
}

TEST(GraphicsCore, DrawVisitsVisibleControlsMeetingTheArea) {
  ProbeScene scene;
  scene.graphics->GetControl(1)->Hide(true);
  // The strip overlaps low up to x = 200 and free from x = 400 without containing either. It
  // crosses top as well, so top's absence from the log is due to hiding.
  IRECT area(180, 120, 420, 130);
  scene.graphics->Draw(&area);
  EXPECT_EQ(scene.Log(), "low draw; free draw");
  EXPECT_EQ(scene.graphics->screenRect, area) << "the area must reach the screen";
  EXPECT_EQ(scene.graphics->GetDrawRECT(), nullptr) << "draw rectangle left set after drawing";
}

TEST(GraphicsCore, ValuesFromAnotherThreadAreNeverLeftUndrawn) {
  // The plug-in side writes values while the editor thread scans and draws; once the writer
  // stops, the next redraw must show its last value.
  struct Recording : IBitmapControl {
    Recording(IAudioPlugin* plug) : IBitmapControl(plug, 0, 0, kParamMix, nullptr) {
      // There is no bitmap to take a size from, so the rectangle is set by hand to give the scan
      // and the draw an area to work on.
      mRECT = mTargetRECT = IRECT(0, 0, 10, 10);
    }
    // Editor thread, while the other thread writes.
    void Draw(IGraphics*) override { drawn = GetValue(); }
    // Outside the range 0 to 1 that the writer uses, so a control that was never drawn cannot
    // pass. Just the editor thread touches it, so it needs no atomic.
    double drawn = -1.0;
  };
  EditorFixture f;
  auto* control = new Recording(&f.plug);
  f.graphics->AttachControl(control);
  std::atomic<bool> done{false};
  // The last step is 20000 / 20000.0, exactly 1.0, which is why the final check can compare for
  // equality.
  std::thread writer([&] {
    for (int i = 1; i <= 20000; ++i)
      f.graphics->SetParameterFromPlug(kParamMix, i / 20000.0, true);
    done = true;
  });
  // The scan clears the marks before Draw reads the values. A value stored before the clear is
  // read by the Draw that follows, and one stored after it marks the control again. Clearing after
  // the read could wipe the mark of a value nobody has drawn.
  auto redraw = [&] {
    IRECT area;
    if (f.graphics->IsDirty(&area))
      f.graphics->Draw(&area);
  };
  while (!done)
    redraw();
  // Joining first makes every store of the writer visible here. The loop may have ended just
  // before the last value was drawn, so one more redraw follows.
  writer.join();
  redraw();
  EXPECT_EQ(control->drawn, 1.0) << "the last value was stored but never drawn";
}

TEST(GraphicsCore, DestructorDeletesControlsLastFirst) {
  // Static because a local class cannot use the automatic variables of the function around it. It
  // therefore keeps its contents when the test is repeated in one process, and is cleared before
  // use.
  static std::vector<int> order;
  struct Counted : IControl {
    Counted(int id) : IControl(nullptr), mId(id) {}
    ~Counted() override { order.push_back(mId); }
    int mId;
  };
  order.clear();
  {
    TestGraphics* g = new TestGraphics(nullptr, 100, 100, 0);
    for (int i = 0; i < 3; ++i)
      g->AttachControl(new Counted(i));
    delete g;
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST(GraphicsCore, FieldsAfterConstruction) {
  TestGraphics g(nullptr, 1600, 1054, 0);
  EXPECT_EQ(g.GetFPS(), 24) << "fps 0 means the default";
  EXPECT_EQ(g.GetScale(), kScaleFull) << "default scale governs until a scale is applied";
  // The constructor's size is not applied yet: the draw bitmap has no pixels until a scale is set.
  EXPECT_EQ(g.GetDrawBitmap()->GetWidth(), 0);
  EXPECT_TRUE(g.GetEnableMouseWheel());
  EXPECT_FALSE(g.GetHandleMouseOver());
  TestGraphics g60(nullptr, 10, 10, 60);
  EXPECT_EQ(g60.GetFPS(), 60);
}

} // namespace
