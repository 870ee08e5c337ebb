// The X11 editor window of the test plug-in's scene, hosted through its "clap.gui" in a window of
// the test's, on an X server of the test's own: the extension's answers, the child window and its
// lifetime, its pixels against the off-screen rendering, and input through XTest.

#include "framework/IParam.h"
#include "platform/linux/X11View.h"
#include "raster/RasterPNG.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/window/WindowScene.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "platform/linux/X11ErrorTrap.h"
#include "tests/window/XDriver.h"

#include <X11/keysym.h>

namespace {

// Each test gets a connection and a host window of its own. The window is 1700 by 1100, so that
// the editor fits at full scale (1600 by 1054) as well as at half. TotalErrors is a running total
// shared by all tests, so SetUp notes it and TearDown looks for growth, not for zero.
class EditorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test's body, so no test runs without the
    // server.
    ASSERT_TRUE(driver.Ready()) << "the window tests need an X server with XTest";
    parent = driver.MakeHostWindow(1700, 1100);
    errorsBefore = X11ErrorTrap::TotalErrors();
  }
  void TearDown() override {
    EXPECT_EQ(X11ErrorTrap::TotalErrors(), errorsBefore) << "the editor's connection saw X errors";
    EXPECT_EQ(driver.Errors(), 0);
  }

  // Shows the scene and waits for its first drawing.
  Window Open(WindowScene& scene, double scale = 0.0) {
    // These are EXPECTs because ASSERT needs a void function. Open therefore returns after a
    // failure too, and a caller that needs the window checks it for 0.
    EXPECT_TRUE(scene.Show(parent, scale));
    EXPECT_TRUE(scene.RunUntilDrawn());
    return scene.EditorWindow(driver, parent);
  }
  // Moves the pointer to a full-scale point of the editor and lets the host loop see it.
  void Settle(WindowScene& scene) { scene.Run(60); }

  XDriver driver;
  Window parent = 0;
  long errorsBefore = 0;
};

// This needs no X server, as no window is ever opened. The steps share one plug-in and depend on
// their order: each size is the one the earlier calls left.
TEST(GuiExtension, AnswersAsAnEmbeddedX11Editor) {
  WindowScene scene;
  const clap_plugin_gui* gui = scene.gui;
  ASSERT_NE(gui, nullptr);
  const struct {
    const char* api;
    bool floating;
    bool supported;
  } apis[] = {{"x11", false, true},    {"x11", true, false},      {"cocoa", false, false},
              {"win32", false, false}, {"wayland", false, false}, {nullptr, false, false}};
  for (const auto& c : apis)
    EXPECT_EQ(gui->is_api_supported(scene.clap, c.api, c.floating), c.supported)
        << (c.api ? c.api : "(null)") << (c.floating ? " floating" : " embedded");

  const char* api = nullptr;
  // It starts as the wrong answer, so the check below passes only if the call writes it.
  bool floating = true;
  EXPECT_TRUE(gui->get_preferred_api(scene.clap, &api, &floating));
  EXPECT_STREQ(api, "x11");
  EXPECT_FALSE(floating);

  // The two refused calls must leave nothing behind that would make the third one fail.
  EXPECT_FALSE(gui->create(scene.clap, "x11", true));
  EXPECT_FALSE(gui->create(scene.clap, "cocoa", false));
  EXPECT_TRUE(gui->create(scene.clap, "x11", false));

  uint32_t w = 0, h = 0;
  EXPECT_TRUE(gui->get_size(scene.clap, &w, &h));
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 527u);
  // The rows run in order on one editor. Scales snap to two sizes with the border at 1.5: 1.49
  // still gives 800 by 527, 1.5 gives 1600 by 1054. The 3.0 row leaves the full size, so the
  // refused rows after it show that a bad scale keeps the last size and does not fall back to the
  // first one.
  const struct {
    double scale;
    bool accepted;
    uint32_t width, height;
  } scales[] = {{2.0, true, 1600, 1054},  {1.0, true, 800, 527},    {1.5, true, 1600, 1054},
                {1.49, true, 800, 527},   {3.0, true, 1600, 1054},  {0.0, false, 1600, 1054},
                {NAN, false, 1600, 1054}, {-2.0, false, 1600, 1054}};
  for (const auto& c : scales) {
    EXPECT_EQ(gui->set_scale(scene.clap, c.scale), c.accepted) << c.scale;
    EXPECT_TRUE(gui->get_size(scene.clap, &w, &h));
    EXPECT_EQ(w, c.width) << "after set_scale(" << c.scale << ")";
    EXPECT_EQ(h, c.height) << "after set_scale(" << c.scale << ")";
  }
  // The size is 1600 by 1054 after the loop, and only that one is taken.
  EXPECT_FALSE(gui->set_size(scene.clap, 1000, 700));
  EXPECT_TRUE(gui->set_size(scene.clap, 1600, 1054)) << "a host may confirm the size it got";
  EXPECT_FALSE(gui->can_resize(scene.clap));
  // All three flags start true, so false afterwards means the plug-in cleared them.
  clap_gui_resize_hints hints{true, true, true, 1, 1};
  EXPECT_TRUE(gui->get_resize_hints(scene.clap, &hints)) << "hosts ask even of a fixed size";
  EXPECT_FALSE(hints.can_resize_horizontally || hints.can_resize_vertically ||
               hints.preserve_aspect_ratio);
  EXPECT_FALSE(gui->get_resize_hints(scene.clap, nullptr));
  EXPECT_FALSE(gui->adjust_size(scene.clap, &w, &h));
  EXPECT_FALSE(gui->set_transient(scene.clap, nullptr));
  EXPECT_FALSE(gui->hide(scene.clap)) << "nothing is open";
  EXPECT_FALSE(gui->show(scene.clap)) << "no parent window was given";
  EXPECT_FALSE(gui->get_size(scene.clap, nullptr, &h));
  EXPECT_FALSE(gui->set_parent(scene.clap, nullptr));
}

// The editor draws from a host timer, so create fails without one. The extension itself is still
// offered, and the host's log says what was missing.
TEST(GuiExtension, HostWithoutTimerSupportGetsNoEditor) {
  EditorHostOptions options;
  options.offerTimers = false;
  WindowScene scene(true, options);
  ASSERT_NE(scene.gui, nullptr);
  EXPECT_FALSE(scene.gui->create(scene.clap, "x11", false));
  EXPECT_TRUE(scene.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "timer-support"));
}

TEST_F(EditorWindow, IsAChildOfTheHostWindowWhileShown) {
  WindowScene scene;
  Window editor = Open(scene);
  ASSERT_NE(editor, 0u);
  EXPECT_EQ(driver.SizeOf(editor).width, 800);
  EXPECT_EQ(driver.SizeOf(editor).height, 527);
  ASSERT_EQ(scene.editorHost.Timers().size(), 1u);
  // The period is whole milliseconds: 1000 / 24 = 41.67, cut to 41.
  EXPECT_EQ(scene.editorHost.Timers()[0].periodMs, 41u) << "24 ticks a second";
  EXPECT_EQ(scene.editorHost.Fds().size(), 1u);

  EXPECT_TRUE(scene.gui->show(scene.clap)) << "a second show keeps the one view";
  EXPECT_EQ(driver.Children(parent).size(), 1u);

  // Hiding gives back all that showing took: the child window, the timer and the descriptor. The
  // second hide below finds no view and says so.
  EXPECT_TRUE(scene.gui->hide(scene.clap));
  EXPECT_TRUE(driver.Children(parent).empty());
  EXPECT_TRUE(scene.editorHost.Timers().empty());
  EXPECT_TRUE(scene.editorHost.Fds().empty());
  EXPECT_FALSE(scene.gui->hide(scene.clap));

  // A tick that was already due when the timer went changes nothing.
  auto timers = static_cast<const clap_plugin_timer_support*>(
      scene.clap->get_extension(scene.clap, CLAP_EXT_TIMER_SUPPORT));
  // The host's timer list is empty by now, so neither id stands for a live timer and both calls
  // must be ignored.
  timers->on_timer(scene.clap, 1);
  timers->on_timer(scene.clap, 12345);

  EXPECT_TRUE(scene.gui->show(scene.clap));
  EXPECT_TRUE(scene.RunUntilDrawn());
  EXPECT_EQ(driver.Children(parent).size(), 1u);
  // Here destroy comes without a hide before it, so it has to close the view and unregister its
  // timer and descriptor itself. The last check shows that neither this nor the hide above
  // unregistered anything the host did not know.
  scene.gui->destroy(scene.clap);
  EXPECT_TRUE(driver.Children(parent).empty());
  EXPECT_EQ(scene.editorHost.unknownUnregisters, 0);
}

TEST_F(EditorWindow, ShowsTheOffScreenRenderingAtBothScales) {
  // The reference scene opens no window and only renders off screen. It serves all the
  // comparisons, as no parameter changes in this test.
  WindowScene reference(false);
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    WindowScene scene;
    Window editor = Open(scene, scale);
    ASSERT_NE(editor, 0u);
    std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
    // RenderOffScreen takes an index, not a factor: 2.0 asks for index 0, the full size, and 1.0
    // for index 1, the half size.
    const RasterBitmap& expected = reference.RenderOffScreen(scale >= 1.5 ? 0 : 1);
    // The match has to be exact, with no tolerance. The picture is written only when it fails, to
    // be looked at.
    if (CountDifferentPixels(*shown, expected) != 0) {
      RasterWritePNG(*shown,
                     TestOutputPath(scale >= 1.5 ? "window-full.png" : "window-half.png").c_str());
      ADD_FAILURE() << "the window differs from the off-screen rendering";
    }
  }

  // A scale change of an open view resizes it through the host and redraws it.
  WindowScene scene;
  Window editor = Open(scene, 1.0);
  ASSERT_TRUE(scene.gui->set_scale(scene.clap, 2.0));
  ASSERT_TRUE(scene.RunUntilDrawn());
  // One scale change must ask the host for one resize, with the new size. The same window then
  // grows, which is why the handle from before the change still serves below.
  ASSERT_EQ(scene.editorHost.resizeRequests.size(), 1u);
  EXPECT_EQ(scene.editorHost.resizeRequests[0], std::make_pair(1600u, 1054u));
  EXPECT_EQ(driver.SizeOf(editor).width, 1600);
  std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
  EXPECT_EQ(CountDifferentPixels(*shown, reference.RenderOffScreen(kScaleFull)), 0);
}

TEST_F(EditorWindow, RedrawsWhatTheHostChanges) {
  WindowScene scene, reference(false);
  Window editor = Open(scene);
  // Both scenes take the same two steps, the parameter first and then its control, so any
  // difference in pixels comes from the window's redraw.
  scene.plug.GetParam(kParamGain)->SetNormalized(0.9);
  scene.graphics->SetParameterFromPlug(kParamGain, 0.9, true);
  reference.plug.GetParam(kParamGain)->SetNormalized(0.9);
  reference.graphics->SetParameterFromPlug(kParamGain, 0.9, true);
  ASSERT_TRUE(scene.RunUntilDrawn());
  EXPECT_EQ(CountDifferentPixels(*driver.Capture(editor), reference.RenderOffScreen(kScaleHalf)),
            0);
}

TEST_F(EditorWindow, HostWindowGoneBeforeTheEditorCloses) {
  WindowScene scene;
  Open(scene);
  // Hosts may tear their window down first; the editor's went with it.
  XDestroyWindow(driver.GetDisplay(), parent);
  // Xlib buffers requests. Without the sync the window could still exist while the editor runs
  // below, and the test would prove nothing.
  XSync(driver.GetDisplay(), False);
  // The new value gives the editor something to draw after its window has gone. TearDown then
  // checks that this raised no X error.
  scene.plug.GetParam(kParamGain)->SetNormalized(0.9);
  scene.graphics->SetParameterFromPlug(kParamGain, 0.9, true);
  scene.Run(150);
  // Hide still succeeds, since the view exists until it is closed even though its window does not.
  EXPECT_TRUE(scene.gui->hide(scene.clap));
  EXPECT_TRUE(scene.editorHost.Timers().empty());
  // The fixture's handle is replaced, and the same editor takes the new parent without another
  // create.
  parent = driver.MakeHostWindow(1700, 1100);
  clap_window window;
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = parent;
  ASSERT_TRUE(scene.gui->set_parent(scene.clap, &window));
  EXPECT_TRUE(scene.gui->show(scene.clap)) << "the next show opens a new window";
  EXPECT_TRUE(scene.RunUntilDrawn());
  EXPECT_EQ(driver.Children(parent).size(), 1u);
}

TEST_F(EditorWindow, ParentThatIsNoWindowIsRefused) {
  WindowScene scene;
  ASSERT_TRUE(scene.gui->create(scene.clap, CLAP_WINDOW_API_X11, false));
  clap_window window;
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = 0x3FFFFFFF; // no window of this server
  // set_parent only notes the id. Whether there is such a window comes out in show, which must
  // then leave no timer behind.
  ASSERT_TRUE(scene.gui->set_parent(scene.clap, &window));
  EXPECT_FALSE(scene.gui->show(scene.clap));
  EXPECT_TRUE(scene.host.Logged(CLAP_LOG_ERROR, "parent window does not exist"));
  EXPECT_TRUE(scene.editorHost.Timers().empty());
  // The server's answer was the one error, caught by the editor's trap.
  EXPECT_EQ(X11ErrorTrap::TotalErrors(), errorsBefore + 1);
  // Takes the expected error into the baseline, or TearDown would report it.
  errorsBefore = X11ErrorTrap::TotalErrors();
}

TEST_F(EditorWindow, ClickOnASwitch) {
  WindowScene scene;
  Window editor = Open(scene);
  // Empties the record of events, so that the exact list below holds the click's alone.
  scene.HostEvents();
  driver.Click(editor, scene.PixelX(kSceneSwitch.L + 20), scene.PixelY(kSceneSwitch.T + 10));
  Settle(scene);
  EXPECT_EQ(scene.Value(kParamPower), 1.0);
  // A click is one whole gesture. The number after each word is the parameter (0 is the switch, 1
  // the knob in the tests below), and "value" adds the new value.
  EXPECT_EQ(scene.HostEvents(), (std::vector<std::string>{"begin 0", "value 0 1", "end 0"}));
}

TEST_F(EditorWindow, DragOnAKnobWithAndWithoutControl) {
  WindowScene scene;
  Window editor = Open(scene);
  // The offset of 36 reaches the knob's centre, (236, 186) at full scale, and PixelX and PixelY
  // turn that into pixels of the window's scale.
  const int x = scene.PixelX(kSceneKnob.L + 36), y = scene.PixelY(kSceneKnob.T + 36);
  const double start = scene.Value(kParamGain);
  // Y grows downwards, so y - 20 is a drag up by 20 pixels.
  driver.Drag(editor, x, y, x, y - 20);
  Settle(scene);
  const double coarse = scene.Value(kParamGain) - start;
  EXPECT_GT(coarse, 0.05) << "dragging up turns the knob up";
  std::vector<std::string> events = scene.HostEvents();
  // At least a begin, one value and an end. How many values come between depends on how the motion
  // arrives, so only the first and last are fixed.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "begin 1");
  EXPECT_EQ(events.back(), "end 1");

  // Past the double-click time, so that the next press starts a drag of its own.
  scene.Run(450);
  const double before = scene.Value(kParamGain);
  // Control is held from before the press until after the release, so the whole drag is fine. It
  // covers the same 20 pixels as the coarse one, which makes the two changes comparable.
  driver.KeyDown(XK_Control_L);
  driver.Drag(editor, x, y, x, y - 20);
  driver.KeyUp(XK_Control_L);
  Settle(scene);
  const double fine = scene.Value(kParamGain) - before;
  EXPECT_GT(fine, 0.0);
  EXPECT_LT(fine, coarse / 4) << "Control turns the knob finely";
}

TEST_F(EditorWindow, WheelStepsAndEndsItsGestureLater) {
  WindowScene scene;
  Window editor = Open(scene);
  scene.HostEvents();
  const double start = scene.Value(kParamGain);
  driver.Wheel(editor, scene.PixelX(kSceneKnob.L + 36), scene.PixelY(kSceneKnob.T + 36), 2);
  scene.Run(100);
  EXPECT_GT(scene.Value(kParamGain), start);
  std::vector<std::string> events = scene.HostEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "begin 1");
  // A wheel has no release to end the gesture, so the editor waits for a pause in the steps.
  EXPECT_NE(events.back(), "end 1") << "the gesture stays open while the wheel may go on";
  // Half a second of ticks (12 at 24 a second) after the last step, whatever the machine's load.
  const int ticks = scene.editorHost.timerCalls;
  RunHostLoopUntil(
      {&scene.editorHost}, [&] { return scene.editorHost.timerCalls > ticks + 12; }, 5000);
  EXPECT_EQ(scene.HostEvents(), std::vector<std::string>{"end 1"});

  // Closing the editor ends a pending wheel gesture at once.
  driver.Wheel(editor, scene.PixelX(kSceneKnob.L + 36), scene.PixelY(kSceneKnob.T + 36), -1);
  scene.Run(60);
  // Drops the begin and the value of this step, so that only what hide sends is left to compare.
  scene.HostEvents();
  scene.gui->hide(scene.clap);
  EXPECT_EQ(scene.HostEvents(), std::vector<std::string>{"end 1"});
}

TEST_F(EditorWindow, DoubleClickResetsAKnobToItsDefault) {
  WindowScene scene;
  Window editor = Open(scene);
  const int x = scene.PixelX(kSceneKnob.L + 36), y = scene.PixelY(kSceneKnob.T + 36);
  // Moves the knob off its default first, or the reset could not be seen.
  driver.Drag(editor, x, y, x, y - 20);
  Settle(scene);
  ASSERT_NE(scene.Value(kParamGain), 0.5);
  scene.HostEvents();
  driver.Click(editor, x, y);
  // The second click is 2 and 1 pixels away, within the 4 that still count as the same place.
  driver.Click(editor, x + 2, y + 1);
  Settle(scene);
  EXPECT_EQ(scene.Value(kParamGain), 0.5);
  EXPECT_EQ(scene.HostEvents().back(), "end 1");

  // Two clicks farther apart than 4 pixels are two presses.
  driver.Drag(editor, x, y, x, y - 20);
  Settle(scene);
  const double moved = scene.Value(kParamGain);
  driver.Click(editor, x, y);
  driver.Click(editor, x + 6, y);
  Settle(scene);
  // A press without motion changes nothing, so the value stays where the drag left it.
  EXPECT_EQ(scene.Value(kParamGain), moved);
}

TEST_F(EditorWindow, KeysTheEditorDoesNotTakeGoBackToTheHost) {
  WindowScene scene;
  Window editor = Open(scene);
  // The blank spot has no control, so the click leaves none active that could want the keys.
  driver.Click(editor, scene.PixelX(kSceneBlank.L), scene.PixelY(kSceneBlank.T));
  Settle(scene);
  // Throws away keys seen so far, so that the count below is exact.
  driver.TakeHostKeys(parent);
  driver.Key(XK_space);
  driver.Key(XK_Return);
  Settle(scene);
  std::vector<XKeyEvent> keys = driver.TakeHostKeys(parent);
  ASSERT_EQ(keys.size(), 4u) << "two presses and two releases";
  // The order is press and release of space, then of Return, so index 2 is the press of Return.
  EXPECT_EQ(XLookupKeysym(&keys[0], 0), KeySym(XK_space));
  EXPECT_EQ(keys[0].type, KeyPress);
  EXPECT_EQ(XLookupKeysym(&keys[2], 0), KeySym(XK_Return));
}

// The scene is a member here, not a local of the test. It is still alive, perhaps with an open
// editor, when TearDown counts the errors.
class TextEntry : public EditorWindow {
protected:
  // Right-clicks the knob and waits for the field.
  void OpenField() {
    editor = Open(scene);
    knobX = scene.PixelX(kSceneKnob.L + 36);
    knobY = scene.PixelY(kSceneKnob.T + 36);
    driver.Click(editor, knobX, knobY, Button3);
    Settle(scene);
    // A failed ASSERT leaves only this function, and the test that called it goes on.
    ASSERT_TRUE(view()->TextEntryOpen());
    // The right click is itself a gesture. Its events are dropped here, so that a test sees only
    // those of the text entry.
    scene.HostEvents();
  }
  X11View* view() { return scene.graphics->GetView(); }

  WindowScene scene;
  Window editor = 0;
  int knobX = 0, knobY = 0;
};

TEST_F(TextEntry, OpensOverTheKnobWithItsValue) {
  OpenField();
  const TextEntryField* field = view()->GetTextEntry();
  // The knob stands at its default, 0.5 normalized, which reads as 0.0 in its own unit.
  EXPECT_EQ(field->GetText(), "0.0");
  // Centred on the knob (236, 186 full scale), 42 by 21 points at half scale.
  const RasterRect& frame = field->GetFrame();
  // The centre is (118, 93) at half scale. The left edge is 118 - 21 = 97, the right one 139. The
  // bottom is 207 / 2 = 103 in whole numbers, so the top is 82.
  EXPECT_EQ(frame.left, (236 - 42) / 2);
  EXPECT_EQ(frame.right - frame.left, 42);
  EXPECT_EQ(frame.bottom - frame.top, 21);
  EXPECT_EQ(frame.bottom, (186 + 21) / 2);
  std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
  // One pixel in from the top left corner, clear of the frame's edge and of the text: row 83,
  // column 98. The row span is counted in pixels, and the mask below drops the top byte.
  const uint32_t corner =
      shown
          ->GetBits()[size_t(frame.top + 1) * size_t(shown->GetRowSpan()) + size_t(frame.left + 1)];
  EXPECT_EQ(corner & 0xFFFFFF, 0xFFFFFFu) << "the field is drawn white";
  RasterWritePNG(*shown, TestOutputPath("window-text-entry.png").c_str());
}

TEST_F(TextEntry, ReturnAppliesTheTypedValueInCNotation) {
  // A host may run under a locale whose decimal separator is a comma.
  const char* locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
  OpenField();
  // The whole text is selected when the field opens, so typing replaces it. The point must be read
  // as the decimal separator under either locale.
  driver.Type("-3.5");
  driver.Key(XK_Return);
  Settle(scene);
  EXPECT_FALSE(view()->TextEntryOpen());
  EXPECT_NEAR(static_cast<IDoubleParam*>(scene.plug.GetParam(kParamGain))->Value(), -3.5, 1e-9);
  EXPECT_EQ(scene.HostEvents().front(), "begin 1");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
  if (!locale)
    GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: typed under the C locale only";
}

TEST_F(TextEntry, EscapeAndClicksElsewhereApplyNothing) {
  OpenField();
  const int blankX = scene.PixelX(kSceneBlank.L), blankY = scene.PixelY(kSceneBlank.T);
  const struct {
    const char* how;
    std::function<void()> close;
  } endings[] = {
      {"Escape", [&] { driver.Key(XK_Escape); }},
      {"a click elsewhere", [&] { driver.Click(editor, blankX, blankY); }},
      {"a right click elsewhere", [&] { driver.Click(editor, blankX, blankY, Button3); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.how);
    // OpenField has opened the field for the first ending. The later ones find it closed and open
    // it again.
    if (!view()->TextEntryOpen()) {
      driver.Click(editor, knobX, knobY, Button3);
      Settle(scene);
    }
    ASSERT_TRUE(view()->TextEntryOpen());
    // The 7 would change the value if an ending applied it, so a value still at 0.5 shows that the
    // text was dropped.
    driver.Type("7");
    ending.close();
    Settle(scene);
    EXPECT_FALSE(view()->TextEntryOpen());
    EXPECT_EQ(scene.Value(kParamGain), 0.5);
    // Each right click on the knob is a gesture of its own, but no value changes.
    for (const std::string& event : scene.HostEvents())
      EXPECT_EQ(event.find("value"), std::string::npos) << event;
  }
}

TEST_F(TextEntry, EditingKeys) {
  OpenField();
  // The text goes from "0.0" to "0" with two backspaces, to "05" with the 5, to "5" with Home and
  // Delete, and to "15" with the 1 typed at the front.
  driver.Key(XK_End); // ends the selection of the whole text
  driver.Key(XK_BackSpace);
  driver.Key(XK_BackSpace);
  driver.Type("5");
  driver.Key(XK_Home);
  driver.Key(XK_Delete);
  driver.Type("1");
  Settle(scene);
  EXPECT_EQ(view()->GetTextEntry()->GetText(), "15");
  // Tab closes the field and applies its text, as Return does.
  driver.Key(XK_Tab);
  Settle(scene);
  EXPECT_FALSE(view()->TextEntryOpen());
  EXPECT_NEAR(static_cast<IDoubleParam*>(scene.plug.GetParam(kParamGain))->Value(), 12.0, 1e-9)
      << "15 dB clamps to 12";
}

TEST_F(EditorWindow, OpensAndClosesFiftyTimesAndTwoAtOnce) {
  WindowScene scene;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(scene.Show(parent)) << "opening " << i;
    // Every tenth opening gets time to run, the others are closed almost at once, so closing is
    // tried both before and after the editor has settled.
    scene.Run(i % 10 == 0 ? 50 : 0);
    scene.gui->hide(scene.clap);
    scene.gui->destroy(scene.clap);
  }
  EXPECT_TRUE(driver.Children(parent).empty());
  EXPECT_TRUE(scene.editorHost.Timers().empty());

  WindowScene second;
  ASSERT_TRUE(scene.Show(parent));
  ASSERT_TRUE(second.Show(parent, 2.0));
  // One loop serves both hosts, as two editors in one process would share it. Each must get its
  // own ticks and own child window, though their scales differ.
  RunHostLoop({&scene.editorHost, &second.editorHost}, 150);
  EXPECT_EQ(driver.Children(parent).size(), 2u);
  EXPECT_GT(scene.editorHost.timerCalls, 1);
  EXPECT_GT(second.editorHost.timerCalls, 1);
  scene.gui->destroy(scene.clap);
  second.gui->destroy(second.clap);
  EXPECT_TRUE(driver.Children(parent).empty());
}

} // namespace
