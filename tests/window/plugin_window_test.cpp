// Quillmoor.clap's own editor embedded as a host embeds it: loaded through clap_entry, its
// "clap.gui" opened in a window of the test's on an X server of its own, the host's timer and
// descriptor loop run by the test, and a user's mouse and keyboard through XTest. Every change is
// checked where a host sees it: the parameter values and the gesture and value events of a flush.

#include "tests/editor/EditorInstance.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/support/ChooserPath.h"
#include "tests/support/EditorHost.h"
#include "tests/support/ParamEvents.h"
#include "tests/support/ParamIds.h"

#include "raster/RasterPNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "tests/window/XDriver.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace {

// Parameter ids and full-scale places of the editor's controls.
constexpr clap_id kBand1On = ParamId::BandOn(1);
constexpr clap_id kBand1Gain = ParamId::BandGain(1);
constexpr clap_id kSplash = ParamId::kSplashScreen;
constexpr int kBand1SwitchX = 54 + 44, kBand1SwitchY = 646 + 18;
constexpr int kBand1GainX = 62 + 36, kBand1GainY = 790 + 36;
constexpr int kBand1KnobX = kBand1GainX, kBand1FreqY = 686 + 36;
constexpr int kBand1FreqLabelY = 760 + 13, kBand1GainLabelY = 864 + 13; // the values under them
constexpr clap_id kBand1Freq = ParamId::BandFreq(1);
constexpr int kSplashSpotX = 194, kSplashSpotY = 1030;
// Values a host reads are normalised: gain -24..24 dB.
constexpr double kGainDefault = 0.5;
constexpr double kGainMinus4_5 = (24.0 - 4.5) / 48.0;
constexpr int kBlankX = 700, kBlankY = 1040; // the panel's background below the band columns
constexpr int kLoadX = 1440, kLoadY = 930;
const std::string kMeasurement = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";

class PluginWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Ready()) << "the window tests need an X server with XTest";
    ASSERT_NE(plugin.Get(), nullptr);
    editorHost.Serve(plugin.Get());
    ASSERT_TRUE(plugin.Init());
    ASSERT_TRUE(plugin.Activate(48000.0, 512));
    gui = plugin.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    parent = driver.MakeHostWindow(1700, 1100);
  }
  void TearDown() override {
    gui->destroy(plugin.Get());
    EXPECT_EQ(driver.Errors(), 0);
    for (const TestHost::LogEntry& entry : host.Logs())
      ADD_FAILURE() << "the plug-in logged: " << entry.message;
  }

  // create, set_scale (none for a scale of 0), set_parent, show, and the first drawing.
  void Open(double scale = 1.0) {
    ASSERT_TRUE(gui->create(plugin.Get(), CLAP_WINDOW_API_X11, false));
    if (scale > 0.0) {
      ASSERT_TRUE(gui->set_scale(plugin.Get(), scale));
    }
    clap_window window;
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE(gui->set_parent(plugin.Get(), &window));
    ASSERT_TRUE(gui->show(plugin.Get()));
    Run(150);
    const std::vector<Window> children = driver.Children(parent);
    ASSERT_EQ(children.size(), 1u);
    editor = children[0];
    pixelShift = driver.SizeOf(editor).width >= 1600 ? 0 : 1;
    FlushParamEvents(plugin.Get());
  }
  void Run(int ms) { RunHostLoop({&editorHost}, ms); }
  // Runs until the editor has ticked n times more, so that it has read every event sent before,
  // however loaded the machine.
  void Ticks(int n) {
    const int ticks = editorHost.timerCalls;
    RunHostLoopUntil(
        {&editorHost}, [&] { return editorHost.timerCalls >= ticks + n; }, 5000);
  }
  int Px(int units) const { return units >> pixelShift; }
  double Value(clap_id id) {
    double value = -1.0;
    plugin.Params()->get_value(plugin.Get(), id, &value);
    return value;
  }
  std::vector<std::string> Events() { return FlushParamEvents(plugin.Get()); }
  // The host's text of the present value.
  std::string Text(clap_id id) {
    char text[64] = {};
    plugin.Params()->value_to_text(plugin.Get(), id, Value(id), text, sizeof text);
    return text;
  }
  // Waits out the double-click time, so that the next press is a press of its own.
  void Pause() { Run(450); }

  XDriver driver;
  TestHost host;
  EditorHost editorHost{host};
  TestPlugin plugin{host};
  const clap_plugin_gui* gui = nullptr;
  Window parent = 0;
  Window editor = 0;
  int pixelShift = 1;
};

TEST_F(PluginWindow, ShowsWhatTheEditorDrawsOffScreenAtBothScalesAndAfterAScaleChange) {
  EditorInstance reference;
  Open(1.0);
  const struct {
    const char* name;
    double scale;
    int shift;
  } steps[] = {{"half scale", 1.0, 1}, {"full scale after set_scale(2)", 2.0, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.scale != 1.0) {
      ASSERT_TRUE(gui->set_scale(plugin.Get(), step.scale));
      Run(150);
      ASSERT_EQ(editorHost.resizeRequests.size(), 1u);
      EXPECT_EQ(editorHost.resizeRequests[0], std::make_pair(1600u, 1054u));
    }
    std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
    EXPECT_EQ(shown->GetWidth(), 1600 >> step.shift);
    const long different = CountDifferentPixels(*shown, *reference.Render(step.shift));
    RasterWritePNG(
        *shown,
        TestOutputPath(step.shift ? "plugin-window-half.png" : "plugin-window-full.png").c_str());
    EXPECT_EQ(different, 0) << "the window differs from the off-screen rendering";
  }
}

TEST_F(PluginWindow, BandSwitchKnobDragsWheelAndDoubleClick) {
  Open();
  const double on = Value(kBand1On);
  driver.Click(editor, Px(kBand1SwitchX), Px(kBand1SwitchY));
  Run(60);
  EXPECT_EQ(Value(kBand1On), 1.0 - on);
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"begin 0", on ? "value 0 0" : "value 0 1", "end 0"}));

  Pause();
  const int x = Px(kBand1GainX), y = Px(kBand1GainY);
  driver.Drag(editor, x, y, x, y - 20);
  Run(60);
  const double coarse = Value(kBand1Gain) - kGainDefault;
  EXPECT_GT(coarse, 0.0) << "dragging up raises the gain from 0 dB";
  std::vector<std::string> events = Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "begin 19");
  EXPECT_EQ(events.back(), "end 19");

  Pause();
  driver.KeyDown(XK_Control_L);
  driver.Drag(editor, x, y, x, y - 20);
  driver.KeyUp(XK_Control_L);
  Run(60);
  const double fine = Value(kBand1Gain) - kGainDefault - coarse;
  EXPECT_GT(fine, 0.0);
  EXPECT_LT(fine, coarse / 4) << "Control turns the knob finely";

  Pause();
  Events();
  const double before = Value(kBand1Gain);
  driver.Wheel(editor, x, y, -1);
  Run(60);
  EXPECT_LT(Value(kBand1Gain), before);
  // Half a second of ticks (12 at 24 a second) after the step, whatever the machine's load.
  const int ticks = editorHost.timerCalls;
  RunHostLoopUntil(
      {&editorHost}, [&] { return editorHost.timerCalls > ticks + 12; }, 5000);
  events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "begin 19");
  EXPECT_EQ(events.back(), "end 19") << "the wheel's gesture ends half a second later";

  Pause();
  driver.Click(editor, x, y);
  driver.Click(editor, x, y);
  Run(60);
  EXPECT_EQ(Value(kBand1Gain), kGainDefault) << "a double-click goes back to the default";
  EXPECT_EQ(Events().back(), "end 19");
}

// Each typed entry, through the knob's right-click or its value label's right- or double-click:
// an accepted text reaches the host as exactly one gesture with its value, and shows as the
// host's own text of it; a refused one sends nothing and keeps the value.
TEST_F(PluginWindow, TypedEntriesAreOneGestureEachAndRefusedOnesNothing) {
  Open();
  enum Opener { kKnobRightClick, kLabelRightClick, kLabelDoubleClick };
  const struct {
    clap_id id;
    Opener opener;
    const char* typed;
    const char* shown; // value_to_text of the result; null: refused
  } cases[] = {
      {kBand1Gain, kKnobRightClick, "5", "+5.0 dB"},
      {kBand1Gain, kKnobRightClick, "-4.5", "-4.5 dB"},
      {kBand1Gain, kKnobRightClick, "+3 dB", "+3.0 dB"},
      {kBand1Gain, kLabelRightClick, "-3.5dB", "-3.5 dB"},
      {kBand1Gain, kLabelDoubleClick, "+13.3 dB", "+13.3 dB"},
      {kBand1Gain, kKnobRightClick, "abc", nullptr},
      {kBand1Gain, kKnobRightClick, "5 Hz", nullptr},
      {kBand1Gain, kLabelRightClick, "+13.3 dB", nullptr}, // the value it has: no edit
      {kBand1Freq, kKnobRightClick, "1k", "1000.00 Hz"},
      {kBand1Freq, kLabelRightClick, "1.35 kHz", "1350.00 Hz"},
      {kBand1Freq, kKnobRightClick, "500 Hz", "500.00 Hz"},
      {kBand1Freq, kLabelDoubleClick, "1.35 k", "1350.00 Hz"},
      {kBand1Freq, kKnobRightClick, "2500.00 Hz", "2500.00 Hz"},
      {kBand1Freq, kKnobRightClick, "1.2.3", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Pause();
    const bool gain = c.id == kBand1Gain;
    const int x = Px(kBand1KnobX), knobY = Px(gain ? kBand1GainY : kBand1FreqY);
    const int labelY = Px(gain ? kBand1GainLabelY : kBand1FreqLabelY);
    if (c.opener == kKnobRightClick) {
      driver.Click(editor, x, knobY, Button3);
    } else if (c.opener == kLabelRightClick) {
      driver.Click(editor, x, labelY, Button3);
    } else {
      driver.Click(editor, x, labelY);
      driver.Click(editor, x, labelY);
    }
    Ticks(3);
    const std::string before = Text(c.id);
    const double valueBefore = Value(c.id);
    driver.Type(c.typed);
    driver.Key(XK_Return);
    Ticks(3);
    const std::vector<std::string> events = Events();
    if (!c.shown) {
      EXPECT_EQ(Value(c.id), valueBefore) << "a refused text changed the value";
      EXPECT_EQ(Text(c.id), before);
      EXPECT_EQ(events, std::vector<std::string>{}) << "a refused text reached the host";
      continue;
    }
    EXPECT_EQ(Text(c.id), c.shown);
    char value[64];
    std::snprintf(value, sizeof value, "value %u %.6g", c.id, Value(c.id));
    const std::string id = std::to_string(c.id);
    EXPECT_EQ(events, (std::vector<std::string>{"begin " + id, value, "end " + id}));
  }
  // The gestures are closed: a click elsewhere sends nothing more.
  Pause();
  driver.Click(editor, Px(kBlankX), Px(kBlankY));
  Ticks(3);
  EXPECT_EQ(Events(), std::vector<std::string>{});
}

TEST_F(PluginWindow, TypedValuesReturnEscapeAndAClickElsewhere) {
  Open();
  const int x = Px(kBand1GainX), y = Px(kBand1GainY);
  driver.Click(editor, x, y, Button3);
  Run(60);
  driver.Type("-4.5");
  driver.Key(XK_Return);
  Run(60);
  EXPECT_DOUBLE_EQ(Value(kBand1Gain), kGainMinus4_5);
  EXPECT_EQ(Events(), (std::vector<std::string>{"begin 19", "value 19 0.40625", "end 19"}));

  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "a click elsewhere");
    Pause();
    driver.Click(editor, x, y, Button3);
    Run(60);
    driver.Type("9");
    if (escape)
      driver.Key(XK_Escape);
    else
      driver.Click(editor, Px(kBlankX), Px(kBlankY));
    Run(60);
    EXPECT_DOUBLE_EQ(Value(kBand1Gain), kGainMinus4_5) << "nothing typed is applied";
  }
  // The field is gone: the editor shows exactly what it draws.
  EditorInstance reference;
  reference.Set(kBand1Gain, kGainMinus4_5);
  EXPECT_EQ(CountDifferentPixels(*driver.Capture(editor), *reference.Render(kScaleHalf)), 0);
}

TEST_F(PluginWindow, TheSplashSpotShowsTheSplashWhichTakesClicks) {
  Open();
  driver.Click(editor, Px(kSplashSpotX), Px(kSplashSpotY));
  Run(60);
  EXPECT_EQ(Value(kSplash), 1.0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"begin 60", "value 60 1", "end 60"}));

  // Over the graph, where the splash now lies, a click reaches nothing beneath it.
  Pause();
  driver.Click(editor, Px(800), Px(500));
  Run(60);
  for (const std::string& event : Events())
    EXPECT_EQ(event.find("value"), std::string::npos) << event;

  Pause();
  driver.Click(editor, Px(kSplashSpotX), Px(kSplashSpotY));
  Run(60);
  EXPECT_EQ(Value(kSplash), 0.0);
}

// Like Qtractor 0.9.31, this host never calls on_main_thread: the editor's own tick reads what
// LOAD picked and what a loaded state names, and a cancelled LOAD leaves nothing in the way.
TEST_F(PluginWindow, FilesAreReadWithoutTheHostsMainThreadCallback) {
  ChooserPath chooser;
  Open();
  const auto load = [&](const char* body, const char* answer) {
    chooser.AddChooser("zenity", body, answer);
    Pause();
    driver.Click(editor, Px(kLoadX), Px(kLoadY));
    std::vector<std::string> events;
    ASSERT_TRUE(RunHostLoopUntil(
        {&editorHost},
        [&] {
          for (const std::string& event : Events())
            events.push_back(event);
          return !events.empty() && events.back() == "end 54" &&
                 std::count(events.begin(), events.end(), "end 54") == 2;
        },
        10000))
        << "the selector never reported its release";
    Run(150);
  };
  const auto expectShown = [&](const std::vector<uint8_t>& state, const char* what) {
    EditorInstance reference;
    ASSERT_TRUE(reference.LoadState(state));
    std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
    EXPECT_EQ(CountDifferentPixels(*shown, *reference.Render(kScaleHalf)), 0)
        << "the window differs from the off-screen rendering of " << what;
  };
  OutputStream saved;
  ASSERT_TRUE(plugin.State()->save(plugin.Get(), saved.Get()));
  const std::vector<uint8_t> defaults = saved.bytes;

  load("exit 1", nullptr);
  load("exit 0", kMeasurement.c_str());
  expectShown(WithPath(defaults, kMeasurement), "the picked measurement");
  RasterWritePNG(*driver.Capture(editor), TestOutputPath("plugin-window-loaded.png").c_str());
  // A chooser open while the editor ticks, as a person choosing a file keeps it: LOAD shows
  // pressed meanwhile and is released once the file is picked.
  load("/bin/sleep 0.5", kMeasurement.c_str());
  expectShown(WithPath(defaults, kMeasurement), "a measurement picked after a while");
  EXPECT_EQ(Value(ParamId::kFreqResponse), 0.0) << "LOAD stayed pressed";

  // States: one naming a missing file, then one naming the measurement again after it.
  const std::vector<uint8_t> missing = WithPath(defaults, "/nonexistent/response.csv");
  const std::vector<uint8_t> measured = WithPath(defaults, kMeasurement);
  for (const auto& [state, what] :
       {std::make_pair(&missing, "a state naming a missing file (flat, with FILE NOT FOUND)"),
        std::make_pair(&measured, "a state naming the measurement")}) {
    InputStream stream(*state);
    ASSERT_TRUE(plugin.State()->load(plugin.Get(), stream.Get()));
    Run(150);
    expectShown(*state, what);
  }
  EXPECT_EQ(host.requestCallbackCount > 0, true) << "the host was never asked";
}

// Hosts that never call set_scale (Qtractor under QT_SCALE_FACTOR=2, the desktop app) get the
// desktop's density: Xft.dpi of the X resources, else GDK_SCALE or QT_SCALE_FACTOR. A set_scale
// that comes later still wins.
TEST_F(PluginWindow, WithoutSetScaleTheDesktopsDensityChoosesTheSize) {
  const struct {
    const char* resources; // null: the root window has none
    const char* gdkScale;
    const char* qtScaleFactor;
    unsigned width;
  } cases[] = {
      {"Xft.dpi:\t192\n", nullptr, nullptr, 1600},
      {"Xcursor.size:\t24\nXft.dpi:\t96\n", nullptr, nullptr, 800},
      {"Xft.dpi: 96\n", "2", nullptr, 800}, // the resources say it first
      {nullptr, "2", nullptr, 1600},
      {nullptr, nullptr, "2", 1600},
      {nullptr, nullptr, "1.5", 800},
      {nullptr, nullptr, nullptr, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.resources ? c.resources : "no resources") +
                 " GDK_SCALE=" + (c.gdkScale ? c.gdkScale : "-") +
                 " QT_SCALE_FACTOR=" + (c.qtScaleFactor ? c.qtScaleFactor : "-"));
    driver.SetResources(c.resources);
    for (const auto& variable : {std::make_pair("GDK_SCALE", c.gdkScale),
                                 std::make_pair("QT_SCALE_FACTOR", c.qtScaleFactor)})
      variable.second ? setenv(variable.first, variable.second, 1) : unsetenv(variable.first);

    TestPlugin fresh(host);
    ASSERT_TRUE(fresh.Init());
    const clap_plugin_gui* freshGui = fresh.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_TRUE(freshGui->create(fresh.Get(), CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(freshGui->get_size(fresh.Get(), &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.width == 1600 ? 1054u : 527u);
    ASSERT_TRUE(freshGui->set_scale(fresh.Get(), c.width == 1600 ? 1.0 : 2.0));
    ASSERT_TRUE(freshGui->get_size(fresh.Get(), &width, &height));
    EXPECT_EQ(width, c.width == 1600 ? 800u : 1600u) << "a later set_scale wins";
    freshGui->destroy(fresh.Get());
  }
  driver.SetResources(nullptr);
  unsetenv("GDK_SCALE");
  unsetenv("QT_SCALE_FACTOR");
}

// The window itself opens at the desktop's size when show comes without set_scale.
TEST_F(PluginWindow, ShowWithoutSetScaleOpensAtTheDesktopsSize) {
  driver.SetResources("Xft.dpi:\t192\n");
  Open(0.0);
  driver.SetResources(nullptr);
  EXPECT_EQ(driver.SizeOf(editor).width, 1600);
  EXPECT_EQ(driver.SizeOf(editor).height, 1054);
  EditorInstance reference;
  EXPECT_EQ(CountDifferentPixels(*driver.Capture(editor), *reference.Render(kScaleFull)), 0);
}

// Qtractor multiplies the size it is told by Qt's ratio for the desktop (Xft.dpi over 96, times
// QT_SCALE_FACTOR; GDK_SCALE is not Qt's); told nothing by set_scale, it hears the size the
// editor draws divided by that ratio, rounded up. A host that says its scale is told the size of
// that scale.
TEST_F(PluginWindow, AHostThatScalesTheSizeItselfIsToldTheSizeOverItsRatio) {
  const struct {
    const char* resources;
    const char* gdkScale;
    uint32_t qtractorWidth, qtractorHeight;
  } desktops[] = {
      {"Xft.dpi:\t192\n", nullptr, 800, 527},
      {"Xft.dpi:\t144\n", nullptr, 1067, 703},
      {nullptr, "2", 1600, 1054},
  };
  for (const auto& desktop : desktops)
    for (const char* name : {"Qtractor", "Quillmoor test host"})
      for (bool setScale : {false, true}) {
        SCOPED_TRACE(std::string(desktop.resources ? desktop.resources : "GDK_SCALE=2 ") + name +
                     (setScale ? ", set_scale(2)" : ", no set_scale"));
        driver.SetResources(desktop.resources);
        desktop.gdkScale ? setenv("GDK_SCALE", desktop.gdkScale, 1) : unsetenv("GDK_SCALE");
        TestHostOptions options;
        options.name = name;
        TestHost named(options);
        EditorHost namedEditorHost(named);
        TestPlugin fresh(named);
        ASSERT_TRUE(fresh.Init());
        const clap_plugin_gui* freshGui = fresh.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_TRUE(freshGui->create(fresh.Get(), CLAP_WINDOW_API_X11, false));
        if (setScale) {
          ASSERT_TRUE(freshGui->set_scale(fresh.Get(), 2.0));
        }
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(freshGui->get_size(fresh.Get(), &width, &height));
        const bool divided = !setScale && std::string(name) == "Qtractor";
        EXPECT_EQ(width, divided ? desktop.qtractorWidth : 1600u);
        EXPECT_EQ(height, divided ? desktop.qtractorHeight : 1054u);
        EXPECT_TRUE(freshGui->set_size(fresh.Get(), width, height)) << "the size it was told";
        freshGui->destroy(fresh.Get());
      }
  driver.SetResources(nullptr);
  unsetenv("GDK_SCALE");
}

TEST_F(PluginWindow, HostWithoutTimerSupportGetsNoEditor) {
  editorHost.options.offerTimers = false;
  EXPECT_FALSE(gui->create(plugin.Get(), CLAP_WINDOW_API_X11, false));
  EXPECT_TRUE(host.Logged(CLAP_LOG_HOST_MISBEHAVING, "timer-support"));
  host.ClearLogs();
}

} // namespace
