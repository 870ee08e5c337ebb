// quillmoor as a user runs it, in a PipeWire graph of the test's own with two null sinks for
// devices: the audio through the sink against quillmoor-render with the same state, the graph
// suspending, per-device corrections across a switch of the default and a restart, the window
// under Xvfb, and the failures a user may meet.
#include <gtest/gtest.h>

#include "raster/RasterPNG.h"
#include "tests/desktop/DesktopRun.h"
#include "tests/window/XDriver.h"
#include "tools/desktop/DeviceStates.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The build passes these paths in as macros. The sink and the reference render are both given
// kClap by name, so the two sides of a comparison run the same plug-in file.
const std::string kClap = QUILLMOOR_CLAP_PATH;
const std::string kDesktop = QUILLMOOR_DESKTOP_PATH;
const std::string kRender = QUILLMOOR_RENDER_PATH;
const std::string kCorrection = QUILLMOOR_EXAMPLES "/headphone-correction.txt";
const std::string kOutput = QUILLMOOR_TEST_OUTPUT;
// Whole quanta up to the largest: pw-play leaves out the rest of a last, partial one.
const long kNoiseFrames = 9 * 8192;

// For settling times that no status field or file reveals. Where there is a condition to look at,
// the tests poll with WaitUntil, which ends early on a fast machine and bears a slow one.
void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A file that cannot be opened reads as empty, so a poll may compare against a state file the
// program has yet to create.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary and closes at the end of the statement,
// so the bytes are in the file before the next program is started.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test a configuration folder of its own, named after the test, while the PipeWire
// graph is shared. Tests put state files in place with MakeState, start the program on them, then
// judge it from outside: by its --status answer, its files, its stderr and the audio recorded at a
// device.
class Desktop : public ::testing::Test {
protected:
  void SetUp() override {
    mkdir(kOutput.c_str(), 0755);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    config = kOutput + "/desktop-" + name;
    // Removed before it is made: a device file left by an earlier run would be loaded as that
    // device's correction. Nothing clears the folder after the test, so its recordings and states
    // can still be looked at.
    RunProgram({"rm", "-rf", config});
    mkdir(config.c_str(), 0700);
    folder = config + "/quillmoor";
    mkdir(folder.c_str(), 0700);
    env["XDG_CONFIG_HOME"] = config;
    noise = config + "/noise.wav";
    // One file serves as both the input played into the sink and the input of the reference
    // render.
    WriteNoise(noise, kNoiseFrames, 0.25f);
    // The default is graph state that outlives a test, so it is set anew here. A fatal failure in
    // SetUp makes gtest skip the test's body.
    ASSERT_TRUE(SetDefault("test_headphones"));
  }
  // The body's Running objects are gone by now and have killed their children, so this reaches an
  // instance that none of them holds. With none left the command has nothing to stop, hence its
  // status is not looked at.
  void TearDown() override { RunProgram({kDesktop, "--quit"}, env); }

  // Uses the program's own name mapping, so a test finds the file wherever the program puts it.
  // The mapping itself is pinned by the last test below.
  std::string DeviceFile(const std::string& device) const {
    return folder + "/" + DeviceStateFileName(device);
  }
  // Puts the program and its plug-in in front: {"--background"} becomes kDesktop --plugin kClap
  // --background. Cases about a plug-in that cannot be found build their argv by hand instead.
  std::vector<std::string> Quillmoor(std::vector<std::string> args) const {
    args.insert(args.begin(), {kDesktop, "--plugin", kClap});
    return args;
  }
  // A state made by the render tool from the example correction and these settings.
  void MakeState(const std::string& path, const std::vector<std::string>& sets,
                 bool correction = true) {
    // Without the example correction the state holds just the given settings; with "out" alone it
    // is then a plain gain, which ActiveLevelDb can measure.
    std::vector<std::string> argv = {kRender, "--plugin", kClap, "--save-state", path};
    if (correction)
      argv.insert(argv.end(), {"--parametric", kCorrection});
    for (const std::string& set : sets)
      argv.insert(argv.end(), {"--set", set});
    // A fatal assertion needs a void function and leaves just this helper: the calling test goes
    // on, with the failure recorded.
    const Finished made = RunProgram(argv);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // Asks the running instance through a second process and splits its lines at the first ": ", so
  // "device: test_speakers" gives fields["device"] = "test_speakers", and a value may itself hold
  // a colon. Without an answer the map is empty and operator[] yields "". Callers that turn a
  // field into a number need a live instance, since std::stoul throws on an empty string.
  std::map<std::string, std::string> Report() const {
    std::map<std::string, std::string> fields;
    const Finished asked = RunProgram({kDesktop, "--status"}, env, 5000);
    std::istringstream lines(asked.out);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t colon = line.find(": ");
      if (colon != std::string::npos)
        fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
  }
  // Both fields are needed: a device named with --device stays in "device" while it is absent, and
  // then only "device present" tells the difference. Each poll runs a --status process, and no
  // answer counts as not yet.
  bool WaitForDevice(const std::string& device, int timeoutMs = 5000) const {
    return WaitUntil(
        [&] {
          auto status = Report();
          return status["device"] == device && status["device present"] == "yes";
        },
        timeoutMs);
  }
  // The user's choice of default, and WirePlumber's answer to it: true once the graph's default
  // sink is device.
  bool SetDefault(const std::string& device) {
    // Writes the configured key but polls the effective one below, since the session manager
    // decides when, and whether, the wish becomes the graph's default.
    RunProgram({"pw-metadata", "0", "default.configured.audio.sink",
                "{ \"name\": \"" + device + "\" }", "Spa:String:JSON"});
    return WaitUntil(
        [&] {
          const Finished shown = RunProgram({"pw-metadata", "0", "default.audio.sink"});
          // The match takes in the closing quote, so a longer name with the same beginning does
          // not pass. There is no blank after the colon here, unlike in the value written above:
          // this is the session manager's own spelling of the JSON.
          return shown.out.find("\"name\":\"" + device + "\"") != std::string::npos;
        },
        10000);
  }
  // Both of device's monitor ports feed pw-record.
  static bool RecorderLinked(const std::string& device) {
    // pw-link prints a port at the start of a line and its links indented below it, so the last
    // unindented line is the port a link belongs to. "test_headphones:monitor_FL" followed by "
    // |-> pw-record:input_FL" counts one; "input_F" matches the left and the right input. Checking
    // the port keeps apart two recorders that run at once, as in PlaysWhileItsMonitorIsRead.
    std::istringstream lines(RunProgram({"pw-link", "-l"}).out);
    std::string line, port;
    int linked = 0;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] != ' ')
        port = line;
      else if (line.find("|-> pw-record:input_F") != std::string::npos &&
               (port == device + ":monitor_FL" || port == device + ":monitor_FR"))
        ++linked;
    }
    return linked >= 2;
  }
  // pw-record of what reaches sink (its monitor), into path.
  static std::vector<std::string> RecordMonitor(const std::string& sink, const std::string& path) {
    // stream.capture.sink makes pw-record take the sink's monitor rather than a source. Float
    // samples at the noise's own rate and channel count keep rounding and resampling out of the
    // comparison with the render.
    return {"pw-record", "--target", sink,     "-P",    "{ stream.capture.sink = true }",
            "--format",  "f32",      "--rate", "48000", "--channels",
            "2",         path};
  }
  // Plays the noise into the Quillmoor sink and records what reaches device.
  std::vector<float> PlayAndRecord(const std::string& device) {
    // The file is named after the device, so a second recording of one device in a test replaces
    // the first; use the returned samples, not the file, to compare two rounds.
    const std::string recording = config + "/recorded-" + device + ".wav";
    Running recorder(RecordMonitor(device, recording));
    // Playing before the recorder hears the device would cut the recording's start.
    EXPECT_TRUE(WaitUntil([&] { return RecorderLinked(device); }, 10000))
        << "pw-record was never linked to " << device << "'s monitor";
    const Finished played = RunProgram({"pw-play", "--target", "quillmoor", noise});
    EXPECT_EQ(played.status, 0) << played.err;
    // pw-play may exit while the last quanta are still on their way through the graph; stopping
    // the recorder at once would cut the end.
    Sleep(400);
    // SIGINT lets pw-record finish its file in order. Wait must come before the read, as the file
    // is complete only once the recorder has ended; leaving it to the destructor would kill it
    // instead.
    recorder.Signal(SIGINT);
    recorder.Wait();
    return ReadInterleaved(recording);
  }
  // The recording against quillmoor-render with the state in statePath.
  void ExpectRenderedBy(const std::vector<float>& recorded, const std::string& statePath) {
    // The state file is read when this is called. Given the device's own file after a change in
    // the window, it therefore checks two things at once: that the file holds the change and that
    // the audio matches the file.
    const std::string reference = config + "/reference.wav";
    const Finished rendered = RunProgram({kRender, "--plugin", kClap, "--state", statePath,
                                          "--subtype", "float", "-q", noise, reference});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    Comparison comparison;
    std::string why;
    ASSERT_TRUE(CompareRecording(recorded, ReadInterleaved(reference), comparison, why)) << why;
    // Slips are printed but not judged: a loaded machine may drop a quantum, and the window by
    // window alignment takes that up.
    std::printf("residual %.1f dB over %d windows, %d slips, lag %ld frames\n",
                comparison.residualDb, comparison.windows, comparison.slips, comparison.lag);
    // At -100 dB the error holds no more than 10^-10 of the reference's energy, one part in 100000
    // in amplitude. Rounding to 16 bits would already exceed that at this noise's level, hence
    // float on both sides.
    EXPECT_LE(comparison.residualDb, -100.0) << "the sink's audio is not the render's";
  }
  // Finds the parameter's line in the render tool's list and returns its last word, such as "OFF".
  // That suits values of one word; of a number with a unit just the unit would come back. The
  // blanks around the name keep it from matching inside a longer one. An unknown name or a file
  // that does not load gives "", so a poll simply tries again.
  std::string ParamText(const std::string& statePath, const std::string& name) {
    const Finished listed =
        RunProgram({kRender, "--plugin", kClap, "--state", statePath, "--list"});
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line))
      if (line.find(" " + name + " ") != std::string::npos)
        return line.substr(line.find_last_of(' ') + 1);
    return "";
  }

  // The pixels of a band's key (band 1 leftmost) in the half-scale editor.
  static std::vector<uint32_t> BandKey(const RasterBitmap& shot, int band) {
    std::vector<uint32_t> pixels;
    // Coordinates are those of the full-scale editor, halved for the 800 pixel window. Band 2:
    // left = 54 + 114 = 168, so x runs from 84 to 127 and y from 323 to 340, 44 by 18 pixels. The
    // shot must be large enough, as the pixels are indexed without a check.
    const int left = 54 + (band - 1) * 114;
    // Rows are stepped by the row span, which may exceed the width, and the top byte is masked off
    // so that two shots compare by colour alone.
    for (int y = 646 / 2; y < (646 + 36) / 2; ++y)
      for (int x = left / 2; x < (left + 88) / 2; ++x)
        pixels.push_back(shot.GetBits()[size_t(y) * size_t(shot.GetRowSpan()) + size_t(x)] &
                         0xFFFFFF);
    return pixels;
  }
  static void ClickBandKey(XDriver& driver, Window window, int band) {
    // The middle of the rectangle BandKey reads: for band 2, (168 + 44) / 2 = 106 and (646 + 18) /
    // 2 = 332. Change the two together.
    driver.Click(window, (54 + (band - 1) * 114 + 44) / 2, (646 + 18) / 2);
  }

  Env env;
  // config is the program's XDG_CONFIG_HOME, folder the subfolder in it with one state file per
  // device, and noise the input file.
  std::string config, folder, noise;
};

TEST_F(Desktop, PlaysTheSavedCorrectionAsRenderedAndLetsTheGraphSuspend) {
  // The file must be there before the program starts, as this test is about the correction loaded
  // at the start.
  MakeState(DeviceFile("test_headphones"), {});
  Running quillmoor(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();

  // Nobody listens at the device: the sink's own links must start it, each time.
  for (int round = 1; round <= 2; ++round) {
    // The count runs on over the instance's life, so it is read anew before each playback and
    // compared with that.
    const unsigned long before = std::stoul(Report()["cycles"]);
    EXPECT_EQ(RunProgram({"pw-play", "--target", "quillmoor", noise}).status, 0);
    EXPECT_GT(std::stoul(Report()["cycles"]), before)
        << "playback " << round << " never reached the plug-in";
  }
  ExpectRenderedBy(PlayAndRecord("test_headphones"), DeviceFile("test_headphones"));
  auto status = Report();
  EXPECT_EQ(status["rate"], "48000");
  // The plug-in is activated for blocks of up to "max block" frames, so a larger quantum would not
  // fit into one call.
  EXPECT_GE(std::stoul(status["max block"]), std::stoul(status["quantum"]))
      << "activated with a block smaller than the graph's quantum";

  // WirePlumber suspends idle nodes after 5 s; after that no cycle reaches the plug-in.
  Sleep(6500);
  const std::string before = Report()["cycles"];
  // Even at 8192 frames a quantum, 2 s at 48 kHz hold 11 cycles, so an unchanged count means
  // stopped and not merely slow.
  Sleep(2000);
  status = Report();
  EXPECT_EQ(status["cycles"], before) << "the sink keeps processing while nothing plays";
  EXPECT_EQ(status["streaming"], "no");
  EXPECT_EQ(quillmoor.Err(), "");
}

TEST_F(Desktop, EachDeviceKeepsItsCorrectionAcrossSwitchesAndRestarts) {
  // The two states are plain gains 6 dB apart, far more than the 0.05 dB allowed below, so the
  // level alone tells which device's state is playing.
  MakeState(DeviceFile("test_headphones"), {"out=-6"}, false);
  MakeState(DeviceFile("test_speakers"), {"out=-12"}, false);
  const auto headphones = ReadBytes(DeviceFile("test_headphones"));
  const auto speakers = ReadBytes(DeviceFile("test_speakers"));
  const double input = ActiveLevelDb(ReadInterleaved(noise));
  {
    // The enclosing block ends this instance before the next one starts: a second one is refused
    // while the first runs.
    Running quillmoor(Quillmoor({"--background"}), env);
    ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
    EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_headphones")) - input, -6.0, 0.05);

    ASSERT_TRUE(SetDefault("test_speakers")) << "WirePlumber did not take the new default";
    // Timed from when the graph already has the new default, so the limit holds the program to its
    // own share and not to WirePlumber's. WaitForDevice may take 5 s, so a late switch is reported
    // as slow rather than as missing.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForDevice("test_speakers")) << quillmoor.Err();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 1000) << "the switch took " << took.count() << " ms";
    EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_speakers")) - input, -12.0, 0.05)
        << "the speakers play with the headphones' correction";
    EXPECT_EQ(RunProgram({kDesktop, "--quit"}, env).status, 0);
    // Waiting for the exit first lets the file checks below cover whatever is written on the way
    // out.
    EXPECT_EQ(quillmoor.Wait(), 0) << quillmoor.Err();
  }
  // Compared byte for byte: neither playing nor switching may rewrite a device's state, nor put
  // one device's state into the other's file.
  EXPECT_EQ(ReadBytes(DeviceFile("test_headphones")), headphones);
  EXPECT_EQ(ReadBytes(DeviceFile("test_speakers")), speakers);

  // The default is still test_speakers here, so the restart must pick up the second device's file
  // and not the one the first run began with.
  Running again(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_speakers")) << again.Err();
  EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_speakers")) - input, -12.0, 0.05);
  ASSERT_TRUE(SetDefault("test_headphones"));
  ASSERT_TRUE(WaitForDevice("test_headphones")) << again.Err();
  EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_headphones")) - input, -6.0, 0.05);
}

TEST_F(Desktop, StateOptionBecomesTheDevicesCorrection) {
  const std::string given = config + "/given.state";
  MakeState(given, {"out=-3"});
  // The device is named because the default is test_headphones; the state must go to the device
  // the program feeds.
  Running quillmoor(Quillmoor({"--background", "--device", "test_speakers", "--state", given}),
                    env);
  ASSERT_TRUE(WaitForDevice("test_speakers")) << quillmoor.Err();
  // Polled, as the device may be reported before its file is written; until then ReadBytes gives
  // an empty vector, which differs from the given state.
  EXPECT_TRUE(
      WaitUntil([&] { return ReadBytes(DeviceFile("test_speakers")) == ReadBytes(given); }, 2000));
  ExpectRenderedBy(PlayAndRecord("test_speakers"), given);
}

TEST_F(Desktop, StateOptionGoesToTheRunningInstance) {
  const std::string first = config + "/first.state", second = config + "/second.state";
  MakeState(first, {"out=-3"}, false);
  MakeState(second, {"out=-9"}, false);
  const std::string garbage = config + "/garbage.state";
  WriteBytes(garbage, {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'});
  // Started from the test's own working folder, which differs from the one the relative paths
  // below are meant for.
  Running quillmoor(Quillmoor({"--background", "--device", "test_speakers"}), env);
  ASSERT_TRUE(WaitForDevice("test_speakers")) << quillmoor.Err();
  // The command runs in config, so "second.state" can be found only if the path is resolved
  // against the caller's folder and not the running instance's. exec replaces the shell, so status
  // and stderr are the program's own.
  const std::string inConfig = "cd '" + config + "' && exec '" + kDesktop + "' --state ";
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int status;
    std::string says;  // on stderr; nothing when empty
    std::string holds; // what the device's file holds after it
  };
  // The order matters: the cases run against one instance, and the two failing ones expect the
  // device's file to keep what the second case put there.
  const Case cases[] = {
      {"a state by its full path", Quillmoor({"--state", first}), 0, "", first},
      {"a state by a path from the working folder",
       {"sh", "-c", inConfig + "second.state"},
       0,
       "",
       second},
      {"a file that is no state", Quillmoor({"--state", garbage}), 1,
       "quillmoor: " + garbage + ": not a state Quillmoor loads; no correction was changed\n",
       second},
      {"a missing file",
       {"sh", "-c", inConfig + "none.state"},
       1,
       "quillmoor: none.state: no such file\n",
       second},
  };
  for (const Case& c : cases) {
    const Finished run = RunProgram(c.argv, env, 10000);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.says) << c.what;
    // Not polled: once the command has returned, the instance must already have taken the state
    // and written the file.
    EXPECT_EQ(ReadBytes(DeviceFile("test_speakers")), ReadBytes(c.holds)) << c.what;
  }
  // The same pid shows that the states were handed over and no new instance took the first one's
  // place.
  EXPECT_EQ(Report()["pid"], std::to_string(quillmoor.Pid())) << "the instance did not stay";
  // The level, not the render: it holds through the slips of a loaded machine.
  EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_speakers")) - ActiveLevelDb(ReadInterleaved(noise)),
              -9.0, 0.05)
      << "the instance does not play the last state it took";
  EXPECT_EQ(quillmoor.Err(), "");
}

TEST_F(Desktop, WindowShowsTheEditorAndItsChangesReachAudioAndFile) {
  XDriver driver;
  ASSERT_TRUE(driver.Ready());
  MakeState(DeviceFile("test_headphones"), {"f2Gain=6", "f3Gain=-6"});
  Running quillmoor(Quillmoor({}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  Window window = 0;
  // The lambda also stores the window found, which everything below uses; FindTopLevel gives 0
  // until the window exists.
  ASSERT_TRUE(WaitUntil(
      [&] { return (window = driver.FindTopLevel("Quillmoor headphone correction")) != 0; }, 5000));
  // Viewable means mapped along with its ancestors. The same check serves for the start, for the
  // close button and for --show.
  auto mapped = [&] {
    XWindowAttributes attributes;
    return XGetWindowAttributes(driver.GetDisplay(), window, &attributes) &&
           attributes.map_state == IsViewable;
  };
  ASSERT_TRUE(WaitUntil(mapped, 3000));
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(driver.GetDisplay(), window, &hint));
  EXPECT_STREQ(hint.res_name, "quillmoor");
  EXPECT_STREQ(hint.res_class, "Quillmoor");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom type;
  int format;
  unsigned long items = 0, after;
  unsigned char* icon = nullptr;
  // The length counts 32-bit units. An icon begins with its width and height, so more than two
  // items means there are pixels as well; a window without the property leaves items at 0.
  XGetWindowProperty(driver.GetDisplay(), window,
                     XInternAtom(driver.GetDisplay(), "_NET_WM_ICON", False), 0, 1 << 20, False,
                     XA_CARDINAL, &type, &format, &items, &after, &icon);
  EXPECT_GT(items, 2u) << "the window has no icon";
  XFree(icon);
  // A mapped window need not be painted yet, and this picture is also the pattern for band 3's key
  // further down.
  Sleep(500);
  const auto picture = driver.Capture(window);
  ASSERT_TRUE(picture);
  // BandKey and ClickBandKey halve their coordinates, so they hold only for an editor of this
  // width.
  EXPECT_EQ(picture->GetWidth(), 800);
  RasterWritePNG(*picture, (kOutput + "/desktop-window.png").c_str());

  ClickBandKey(driver, window, 2);
  // Follows the click through to the file. The playback below must come after this, since the
  // reference is rendered from that file.
  ASSERT_TRUE(
      WaitUntil([&] { return ParamText(DeviceFile("test_headphones"), "f2_btn") == "OFF"; }, 3000))
      << "the click did not reach the device's state file";
  ExpectRenderedBy(PlayAndRecord("test_headphones"), DeviceFile("test_headphones"));

  // The close button hides the window; the correction keeps running.
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(driver.GetDisplay(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(driver.GetDisplay(), "WM_DELETE_WINDOW", False));
  // Sends the message a window manager would send for its close button, so the test needs no
  // window manager. The request may wait in Xlib's buffer, hence the flush.
  XSendEvent(driver.GetDisplay(), window, False, NoEventMask, &close);
  XFlush(driver.GetDisplay());
  EXPECT_TRUE(WaitUntil([&] { return !mapped(); }, 3000)) << "close did not hide the window";
  EXPECT_EQ(Report()["window"], "hidden");
  EXPECT_EQ(RunProgram({kDesktop, "--show"}, env).status, 0);
  EXPECT_TRUE(WaitUntil(mapped, 3000)) << "--show did not show the window again";

  // A change still waiting to be written when SIGTERM comes is written on the way out. The
  // signal follows as soon as the window shows band 3's key switched, which tells that the click
  // has reached the program, however long a loaded machine takes to deliver it.
  const std::vector<uint32_t> keyOn = BandKey(*picture, 3);
  // The shown window must look as it did first. If it were still unpainted its pixels would differ
  // from keyOn, and the wait after the click would pass without the click having arrived.
  ASSERT_TRUE(WaitUntil([&] { return BandKey(*driver.Capture(window), 3) == keyOn; }, 3000))
      << "the shown window does not show band 3's key as at the start";
  ClickBandKey(driver, window, 3);
  ASSERT_TRUE(WaitUntil([&] { return BandKey(*driver.Capture(window), 3) != keyOn; }, 5000))
      << "the click on band 3's key did not reach the window";
  quillmoor.Signal(SIGTERM);
  // Status 0 means the program handled the signal and ended by itself; death by SIGTERM would read
  // 128 + 15 = 143. The file is looked at after that, when the last write is done.
  EXPECT_EQ(quillmoor.Wait(), 0) << quillmoor.Err();
  EXPECT_EQ(ParamText(DeviceFile("test_headphones"), "f3_btn"), "OFF");
  EXPECT_EQ(ParamText(DeviceFile("test_headphones"), "f2_btn"), "OFF");
  EXPECT_EQ(quillmoor.Err(), "");
}

// The service's instance has no display of its own: --show brings the whole editor to the display
// it is run from, at that desktop's density, not an empty frame around the status line.
TEST_F(Desktop, AnInstanceWithoutADisplayShowsTheEditorWhereShowIsRun) {
  XDriver driver;
  ASSERT_TRUE(driver.Ready());
  // Restores the X resources even when an assertion leaves the test early, as the display is
  // shared with other tests. It is declared after driver and so destroyed before it, while the
  // connection is still there.
  struct DenseDesktop {
    XDriver& driver;
    explicit DenseDesktop(XDriver& d) : driver(d) { driver.SetResources("Xft.dpi:\t192\n"); }
    ~DenseDesktop() { driver.SetResources(nullptr); }
  } dense(driver);
  MakeState(DeviceFile("test_headphones"), {});
  Env noDisplay = env;
  // Set to empty rather than left out, since a child otherwise has the test's own display.
  noDisplay["DISPLAY"] = "";
  Running quillmoor(Quillmoor({"--background"}), noDisplay);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  // Run with env, which does not override DISPLAY: the display must come from this command, as the
  // instance has none.
  const Finished shown = RunProgram({kDesktop, "--show"}, env);
  EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
  Window window = 0;
  ASSERT_TRUE(WaitUntil(
      [&] { return (window = driver.FindTopLevel("Quillmoor headphone correction")) != 0; }, 5000));
  Sleep(500);
  const auto picture = driver.Capture(window);
  ASSERT_TRUE(picture);
  // 192 dpi is twice the usual 96, and twice the 800 pixels of the half-scale editor is 1600.
  EXPECT_EQ(picture->GetWidth(), 1600) << "not the full-scale editor of a 192 dpi desktop";
  std::set<uint32_t> colours;
  // Counts distinct colours without the lowest 22 rows, so that a bare frame with its status line
  // does not pass; a plain fill has just a few.
  for (int y = 0; y < picture->GetHeight() - 22; ++y)
    for (int x = 0; x < picture->GetWidth(); ++x)
      colours.insert(picture->GetBits()[size_t(y) * size_t(picture->GetRowSpan()) + size_t(x)] &
                     0xFFFFFF);
  EXPECT_GT(colours.size(), 100u) << "the window holds no editor";
  EXPECT_EQ(quillmoor.Err(), "");
}

// An X server of the test's own, apart from the one the test runs under, so that it can go away.
class LosableXServer {
public:
  // With -displayfd the server picks a free display and writes its number to stdout, here
  // redirected to numberFile. exec puts Xvfb in the shell's place, so Kill hits the server itself.
  // If no number comes in time, Name() stays empty, which the caller must check.
  explicit LosableXServer(const std::string& numberFile)
      : mServer({"sh", "-c",
                 "exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >" +
                     numberFile + " 2>/dev/null"}) {
    WaitUntil(
        [&] {
          std::ifstream in(numberFile);
          std::string number;
          // getline sets eof when it stops without having met a newline. A file holding "12" of a
          // "123" still being written is thus passed over until the line is complete.
          if (std::getline(in, number) && !in.eof() && !number.empty())
            mName = ":" + number;
          return !mName.empty();
        },
        20000);
  }
  const std::string& Name() const { return mName; }
  // SIGKILL gives the server no chance to take leave of its clients, and Wait returns once it is
  // gone, so the connection is lost by then.
  void Kill() {
    mServer.Signal(SIGKILL);
    mServer.Wait();
  }

private:
  // Ends the server by its destructor too, when a failed assertion leaves the test before Kill.
  Running mServer;
  std::string mName;
};

TEST_F(Desktop, LosingTheXServerSavesTheLastChangeAndStopsForTheServiceToRestart) {
  MakeState(DeviceFile("test_headphones"), {"f2Gain=6", "f3Gain=-6"});
  // Declared before the program, so on an early exit the program is destroyed first and the server
  // after it.
  LosableXServer server(config + "/display");
  ASSERT_FALSE(server.Name().empty()) << "the second X server did not start";
  env["DISPLAY"] = server.Name();
  Running quillmoor(Quillmoor({}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  {
    // XDriver takes its display from the environment, so DISPLAY is switched just while it is
    // built and then put back. This needs the test itself to run with DISPLAY set. The block ends
    // the driver before the kill: Xlib by default exits a process whose connection breaks, which
    // here would be the test.
    const std::string testDisplay = std::getenv("DISPLAY");
    setenv("DISPLAY", server.Name().c_str(), 1);
    XDriver driver;
    setenv("DISPLAY", testDisplay.c_str(), 1);
    ASSERT_TRUE(driver.Ready());
    Window window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] { return (window = driver.FindTopLevel("Quillmoor headphone correction")) != 0; },
        5000));
    std::vector<uint32_t> keyOn;
    // Takes keyOn afresh at each poll, so it holds the key as it looked when the status said
    // "shown".
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto shot = driver.Capture(window);
          return shot && !(keyOn = BandKey(*shot, 2)).empty() && Report()["window"] == "shown";
        },
        5000));
    ClickBandKey(driver, window, 2);
    // Once the key looks different the click has reached the program, so the kill below falls
    // between the change and its write to the file.
    ASSERT_TRUE(WaitUntil([&] { return BandKey(*driver.Capture(window), 2) != keyOn; }, 5000))
        << "the click on band 2's key did not reach the window";
  }
  // At once: the change is most likely still waiting for its write.
  server.Kill();
  EXPECT_EQ(quillmoor.Wait(), 1) << "a restart on failure needs a failure status";
  const std::string said = quillmoor.Err();
  EXPECT_NE(said.find("quillmoor: the X server went away; the correction is saved"),
            std::string::npos)
      << said;
  // One line exactly: a message from Xlib beside the program's own would fail here.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(ParamText(DeviceFile("test_headphones"), "f2_btn"), "OFF")
      << "the change made just before the X server went away is lost";

  // As the service starts it again: the correction with the change runs.
  env.erase("DISPLAY");
  Running again(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << again.Err();
  ExpectRenderedBy(PlayAndRecord("test_headphones"), DeviceFile("test_headphones"));
}

TEST_F(Desktop, FailuresSayWhatIsWrongInOneLine) {
  const std::string garbage = config + "/garbage.state";
  // These bytes stand for a file that exists and can be read but holds no state, as opposed to the
  // missing file further down.
  WriteBytes(garbage, {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'});
  // Short, as the socket's path inside it must fit in sun_path wherever the build lives.
  char runtimePattern[] = "/tmp/quillmoor-runtime-XXXXXX";
  // mkdtemp fills in the X's in place, which is why the pattern is a writable array. The new
  // folder is empty, so there is no daemon's socket in it.
  const std::string noDaemon = mkdtemp(runtimePattern);
  const std::string emptyHome = config + "/home";
  mkdir(emptyHome.c_str(), 0700);
  // env holds just the variables that differ for the case; the loop lays them over the fixture's.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    Env env;
    const char* says;
  };
  const Case cases[] = {
      {"no daemon",
       Quillmoor({"--background"}),
       {{"XDG_RUNTIME_DIR", noDaemon}},
       "cannot reach the PipeWire daemon"},
      {"no plug-in file",
       {kDesktop, "--background", "--plugin", config + "/none.clap"},
       {},
       "cannot load the plug-in"},
      {"no plug-in installed",
       {kDesktop, "--background"},
       {{"HOME", emptyHome}, {"CLAP_PATH", config}},
       "no Quillmoor.clap"},
      {"state that does not load",
       Quillmoor({"--background", "--state", garbage}),
       {},
       "not a state Quillmoor loads"},
      {"state file missing",
       Quillmoor({"--background", "--state", config + "/none"}),
       {},
       "no such file"},
      {"unknown option", {kDesktop, "--frobnicate"}, {}, "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    Env caseEnv = env;
    for (const auto& entry : c.env)
      caseEnv[entry.first] = entry.second;
    // A program that wrongly starts and keeps running is killed after 10 s, and its status is
    // nonzero too; it is the text on stderr that shows the start was refused for the right reason.
    const Finished run = RunProgram(c.argv, caseEnv, 10000);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
  }
  // The folder began empty and test_headphones is the default, so a file here could only come from
  // one of the starts above.
  EXPECT_FALSE(std::ifstream(DeviceFile("test_headphones")).good())
      << "a refused start wrote a correction";
  std::filesystem::remove_all(noDaemon);
}

TEST_F(Desktop, KeepsWhatItCannotLoadAndWaitsForAMissingDevice) {
  const std::vector<uint8_t> damaged = {'Q', 'M', 0, 1, 2};
  WriteBytes(DeviceFile("test_headphones"), damaged);
  Running quillmoor(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  // The file that does not load must be kept under a second name, so that a later save for this
  // device cannot destroy it.
  EXPECT_EQ(ReadBytes(DeviceFile("test_headphones") + ".unreadable"), damaged)
      << "the saved state that did not load is lost";
  EXPECT_NE(quillmoor.Err().find("does not load"), std::string::npos) << quillmoor.Err();

  const Finished second = RunProgram(Quillmoor({"--background"}), env);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already running (pid " + std::to_string(quillmoor.Pid()) + ")"),
            std::string::npos)
      << second.err;

  // Listed while the instance runs, so its own sink is in the graph and the check that it does not
  // list itself means something.
  const Finished listed = RunProgram({kDesktop, "--list-devices"}, env);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("test_headphones\tTest headphones\t(default)\n"), std::string::npos)
      << listed.out;
  // The newline right after the description shows that this device carries no "(default)" mark.
  EXPECT_NE(listed.out.find("test_speakers\tTest speakers\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("quillmoor"), std::string::npos) << "it lists itself as a device";
  // The first instance must be gone before the next start, which would otherwise be refused as
  // above.
  RunProgram({kDesktop, "--quit"}, env);
  quillmoor.Wait();

  Running waiting(Quillmoor({"--background", "--device", "test_nowhere"}), env);
  EXPECT_TRUE(
      WaitUntil([&] { return waiting.Err().find("test_nowhere") != std::string::npos; }, 5000));
  EXPECT_NE(waiting.Err().find("output device test_nowhere is not there"), std::string::npos)
      << waiting.Err();
  // That the status is answered at all shows the program stayed up to wait for the device rather
  // than giving up.
  EXPECT_EQ(Report()["device present"], "no");
}

// A level meter on the sink reads its monitor before anything plays: the graph runs the sink's
// input before it has placed the output, and what plays next must still reach the device whole.
TEST_F(Desktop, PlaysWhileItsMonitorIsRead) {
  Running quillmoor(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  for (int round = 1; round <= 2; ++round) {
    // A new meter for each round: the second round checks that the sink still plays after the
    // first reader of its monitor has gone.
    Running meter(RecordMonitor("quillmoor", config + "/meter.wav"));
    ASSERT_TRUE(WaitUntil([&] { return RecorderLinked("quillmoor"); }, 10000))
        << "the meter was never linked to the sink's monitor";
    Sleep(200);
    const Sounding sounding = SoundingOf(PlayAndRecord("test_headphones"));
    const long quantum = std::stol(Report()["quantum"]);
    // One quantum may be lost at the start. At a quantum of 1024, for example, 73728 - 1024 =
    // 72704 frames must be heard.
    EXPECT_GE(sounding.frames, kNoiseFrames - quantum)
        << "round " << round << ": the device heard " << sounding.frames << " of " << kNoiseFrames
        << " frames";
    EXPECT_LE(sounding.longestGap, quantum) << "round " << round;
    meter.Signal(SIGINT);
    meter.Wait();
  }
  EXPECT_EQ(quillmoor.Err(), "");
}

// It leaves the graph at another rate for a moment, and sets it back.
TEST_F(Desktop, FollowsTheGraphsQuantumAndRate) {
  Running quillmoor(Quillmoor({"--background"}), env);
  ASSERT_TRUE(WaitForDevice("test_headphones")) << quillmoor.Err();
  // These settings belong to the whole graph and outlast the test. From here on the checks are
  // EXPECT, so a failed one does not skip the lines that set the values back. Whether a setting
  // took effect is read from the program's status.
  auto settings = [](const std::string& key, const std::string& value) {
    RunProgram({"pw-metadata", "-n", "settings", "0", key, value});
  };
  auto processCalls = [&] { return std::stoul(Report()["process"]); };
  // Plays the file to its end and returns the status right after it, before the idle sink is
  // suspended.
  auto playedAt = [&](const std::string& file) {
    const unsigned long before = std::stoul(Report()["cycles"]);
    EXPECT_EQ(RunProgram({"pw-play", "--target", "quillmoor", file}).status, 0);
    auto status = Report();
    EXPECT_GT(std::stoul(status["cycles"]), before) << "nothing reached the plug-in";
    return status;
  };
  settings("clock.force-quantum", "256");
  EXPECT_EQ(playedAt(noise)["quantum"], "256");
  settings("clock.force-quantum", "2048");
  auto status = playedAt(noise);
  EXPECT_EQ(status["quantum"], "2048");
  EXPECT_GE(std::stoul(status["max block"]), 2048u);
  // A smaller quantum than the last: the whole noise, in blocks of the new quantum.
  settings("clock.force-quantum", "256");
  const unsigned long callsAt2048 = processCalls();
  EXPECT_EQ(playedAt(noise)["quantum"], "256");
  // At 256 frames the noise takes 73728 / 256 = 288 blocks, so at least 287 calls are asked for.
  // Blocks still of 2048 would give about 36, and a stalled sink hardly any.
  EXPECT_GE(processCalls() - callsAt2048, (unsigned long)(kNoiseFrames / 256 - 1))
      << "the sink stopped processing after the quantum shrank";

  const std::string noise44 = config + "/noise44.wav";
  // Resampled beforehand, so the file has the graph's new rate.
  RunProgram({"sox", noise, "-r", "44100", noise44});
  settings("clock.allowed-rates", "[ 44100 48000 ]");
  settings("clock.force-rate", "44100");
  Sleep(300);
  status = playedAt(noise44);
  EXPECT_EQ(status["rate"], "44100") << "not re-activated at the graph's new rate";
  // A value of 0 lifts the forced rate or quantum; the allowed rates go back to 48000 alone.
  settings("clock.force-rate", "0");
  settings("clock.allowed-rates", "[ 48000 ]");
  settings("clock.force-quantum", "0");

  // Back at the first rate the sink keeps running: not one cycle and then silence.
  const unsigned long callsBefore = processCalls();
  const Sounding sounding = SoundingOf(PlayAndRecord("test_headphones"));
  status = Report();
  EXPECT_EQ(status["rate"], "48000") << "not re-activated at the graph's first rate";
  const long quantum = std::stol(status["quantum"]);
  // Counts calls as well as sound: at a quantum of 1024, for example, 73728 / 1024 - 1 = 71 calls
  // are the least.
  EXPECT_GE(processCalls() - callsBefore, (unsigned long)(kNoiseFrames / quantum - 1))
      << "the plug-in stopped processing after the rate changed back";
  EXPECT_GE(sounding.frames, kNoiseFrames - quantum)
      << "the device heard " << sounding.frames << " of " << kNoiseFrames << " frames";
  EXPECT_LE(sounding.longestGap, quantum)
      << "a gap of " << sounding.longestGap << " frames at a quantum of " << quantum;
  quillmoor.Signal(SIGTERM);
  EXPECT_EQ(quillmoor.Wait(), 0) << quillmoor.Err();
  EXPECT_EQ(quillmoor.Err(), "");
}

// A device pulled out and plugged in again while the program runs: a null sink of the test's own,
// so that the shared ones stay for the other tests. Named with --device, the program waits for
// it; followed as the default, it feeds the device the session manager falls back to meanwhile.
// The last of the graph's tests: some seconds after the default device was pulled out,
// WirePlumber 0.4.13 crashed as it suspended an idle node, leaving no session manager.
TEST_F(Desktop, ADevicePulledOutAndPluggedInAgainKeepsItsCorrection) {
  // object.linger keeps the node after the pw-cli that made it has exited. The destructor removes
  // it when an assertion leaves the test early; pulling a device that is already out has no effect
  // that matters, so Pull reports nothing.
  struct PluggedDevice {
    bool Plug() {
      return RunProgram({"pw-cli", "create-node", "adapter",
                         "{ factory.name=support.null-audio-sink node.name=test_plugged "
                         "media.class=Audio/Sink object.linger=true audio.position=[FL FR] }"})
                 .status == 0;
    }
    void Pull() { RunProgram({"pw-cli", "destroy", "test_plugged"}); }
    ~PluggedDevice() { Pull(); }
  } device;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string meanwhile; // the device fed while it is out
    std::string present;   // and whether that one is there
    std::string says;      // the line the program says when it goes
  };
  // The cases differ in what happens while the device is out: a named device is kept and shown as
  // absent, while a followed default gives way to test_headphones.
  const Case cases[] = {
      {"named",
       {"--device", "test_plugged"},
       "test_plugged",
       "no",
       "quillmoor: output device test_plugged is not there"},
      {"the default",
       {},
       "test_headphones",
       "yes",
       "quillmoor: output device test_plugged went away; now feeding test_headphones with its own "
       "correction"},
  };
  MakeState(DeviceFile("test_plugged"), {"out=-6"}, false);
  const auto saved = ReadBytes(DeviceFile("test_plugged"));
  const double input = ActiveLevelDb(ReadInterleaved(noise));
  for (const Case& c : cases) {
    ASSERT_TRUE(device.Plug()) << c.what;
    // No arguments means the case follows the default, so the device must be made the default
    // before the program starts.
    if (c.args.empty()) {
      ASSERT_TRUE(SetDefault("test_plugged"));
    }
    std::vector<std::string> args = {"--background"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Running quillmoor(Quillmoor(args), env);
    ASSERT_TRUE(WaitForDevice("test_plugged")) << c.what << ": " << quillmoor.Err();
    EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_plugged")) - input, -6.0, 0.05) << c.what;

    device.Pull();
    EXPECT_TRUE(WaitUntil(
        [&] {
          auto status = Report();
          return status["device"] == c.meanwhile && status["device present"] == c.present;
        },
        2000))
        << c.what;
    const std::string said = quillmoor.Err();
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    // Exactly one line, so the program must not repeat its message while the device stays away.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
    EXPECT_EQ(Report()["pid"], std::to_string(quillmoor.Pid())) << c.what << ": it stopped";
    EXPECT_EQ(ReadBytes(DeviceFile("test_plugged")), saved) << c.what;

    // The default is not set again: the configured default still names test_plugged, so the
    // session manager returns to it once the device is back.
    ASSERT_TRUE(device.Plug()) << c.what;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForDevice("test_plugged")) << c.what << ": " << quillmoor.Err();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 1000) << c.what << ": taken back after " << took.count() << " ms";
    EXPECT_NEAR(ActiveLevelDb(PlayAndRecord("test_plugged")) - input, -6.0, 0.05)
        << c.what << ": plugged in again, it does not play its correction";
    // The program ends before the device is pulled for the next case, so that removal is no event
    // for it.
    EXPECT_EQ(RunProgram({kDesktop, "--quit"}, env).status, 0);
    EXPECT_EQ(quillmoor.Wait(), 0) << quillmoor.Err();
    EXPECT_EQ(ReadBytes(DeviceFile("test_plugged")), saved) << c.what;
    device.Pull();
  }
}

// Needs neither graph nor fixture, as it checks a plain function.
TEST(DeviceStateFileName, NoDeviceNameLeavesTheFolderOrSharesAFile) {
  struct Case {
    std::string device, file;
  };
  // A leading dot becomes %2E, so ".." cannot climb out of the folder, and "/" becomes %2F. "%" is
  // escaped as well, which keeps "a/b" (a%2Fb) apart from a device really named "a%2Fb" (a%252Fb).
  // Bytes outside ASCII are written one by one: ö is C3 B6 in UTF-8. The empty name gets %00,
  // which a device named "%00" cannot share, as its "%" becomes %25.
  const Case cases[] = {
      {"alsa_output.usb-Sennheiser-00.analog-stereo",
       "alsa_output.usb-Sennheiser-00.analog-stereo.state"},
      {"../../.bashrc", "%2E.%2F..%2F.bashrc.state"},
      {"..", "%2E..state"},
      {".", "%2E.state"},
      {"", "%00.state"},
      {"a/b", "a%2Fb.state"},
      {"a%2Fb", "a%252Fb.state"},
      {"Kopfhörer", "Kopfh%C3%B6rer.state"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeviceStateFileName(c.device), c.file) << c.device;
  const std::string longName(400, 'x');
  const std::string file = DeviceStateFileName(longName);
  // A file name on Linux commonly ends at 255 bytes, and the suffix ".unreadable" must fit as
  // well.
  EXPECT_LT(file.size(), 200u);
  // The names differ only in their last character, so the shortened form must depend on the whole
  // name and not just on its beginning.
  EXPECT_NE(file, DeviceStateFileName(longName + "y")) << "long names share a file";
}

} // namespace
