// Quillmoor.clap in a real host: Qtractor from Debian, on an X server of the test's own (Xvfb)
// and JACK's dummy driver, the ALSA sequencer it insists on stood in by a preloaded library.
// A session with Quillmoor on a track is opened, the editor is opened through Qtractor's own
// track dialog, a band is switched off with a click into the editor, a gain is typed into its
// knob's field, LOAD picks a measurement through a stand-in chooser (Qtractor never calls
// on_main_thread), the session is saved with Qtractor's Ctrl+S and opened again: the saved state
// must hold the changes and the path, the reopened session must not be marked modified, and the
// reopened editor must show exactly what the plug-in draws off screen for that state.

#include "tests/editor/EditorInstance.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/support/ChooserPath.h"
#include "tests/support/ParamIds.h"
#include "tests/support/ReadText.h"

#include "raster/RasterDraw.h"
#include "raster/RasterPNG.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "tests/window/XDriver.h"

#include <X11/keysym.h>

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kMeasurement = std::string(QUILLMOOR_TEST_DATA) + "/autoeq/Sennheiser HD 650.csv";

// Qt's qCompress form, in which Qtractor keeps a plug-in's state: the length as four bytes, big
// end first, then the zlib stream.
std::string QCompressBase64(const Bytes& data) {
  uLongf size = compressBound(uLong(data.size()));
  Bytes packed(4 + size);
  for (int i = 0; i < 4; ++i)
    packed[size_t(i)] = uint8_t(data.size() >> (24 - 8 * i));
  compress(packed.data() + 4, &size, data.data(), uLong(data.size()));
  packed.resize(4 + size);
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < packed.size(); i += 3) {
    uint32_t v = uint32_t(packed[i]) << 16;
    if (i + 1 < packed.size())
      v |= uint32_t(packed[i + 1]) << 8;
    if (i + 2 < packed.size())
      v |= packed[i + 2];
    text += kDigits[(v >> 18) & 63];
    text += kDigits[(v >> 12) & 63];
    text += i + 1 < packed.size() ? kDigits[(v >> 6) & 63] : '=';
    text += i + 2 < packed.size() ? kDigits[v & 63] : '=';
  }
  return text;
}

Bytes QUncompressBase64(const std::string& text) {
  Bytes packed;
  uint32_t v = 0;
  int bits = 0;
  for (char c : text) {
    int d;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+' || c == '/')
      d = c == '+' ? 62 : 63;
    else
      continue;
    v = (v << 6) | uint32_t(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      packed.push_back(uint8_t(v >> bits));
    }
  }
  if (packed.size() < 4)
    return {};
  uLongf size =
      (uLongf(packed[0]) << 24) | (uLongf(packed[1]) << 16) | (uLongf(packed[2]) << 8) | packed[3];
  Bytes data(size);
  if (uncompress(data.data(), &size, packed.data() + 4, uLong(packed.size() - 4)) != Z_OK)
    return {};
  data.resize(size);
  return data;
}

// The state Qtractor saved for the plug-in, from the session file.
Bytes SavedState(const std::string& session) {
  const std::string open = "<config key=\"state\">", close = "</config>";
  const size_t from = session.find(open);
  if (from == std::string::npos)
    return {};
  const size_t to = session.find(close, from);
  return QUncompressBase64(session.substr(from + open.size(), to - from - open.size()));
}

// The response-file path at the end of a state: a 32-bit length and its bytes.
std::string PathOf(const Bytes& state) {
  constexpr size_t kParamBytes = 341;
  if (state.size() < kParamBytes + 4)
    return "(no path)";
  int32_t length;
  std::memcpy(&length, state.data() + kParamBytes, 4);
  if (length < 0 || state.size() != kParamBytes + 4 + size_t(length))
    return "(malformed)";
  return std::string(state.begin() + kParamBytes + 4, state.end());
}

// A child process with extra environment; ended (SIGTERM, then waited for) with this object.
class Child {
public:
  // Its standard output and error go to log.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& log) {
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) {
      const std::string variable = *e;
      const std::string name = variable.substr(0, variable.find('=') + 1);
      if (std::none_of(env.begin(), env.end(),
                       [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
        environment.push_back(variable);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment)
      envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&mPid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
      mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { End(); }
  void End() {
    if (mPid <= 0)
      return;
    kill(mPid, SIGTERM);
    // Ten seconds to exit, then SIGKILL: a JACK server killed so leaves its entry in the
    // machine's server registry, which has room for eight.
    int status;
    for (int i = 0; i < 200 && waitpid(mPid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(mPid, &status, WNOHANG) == 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, &status, 0);
    }
    mPid = -1;
  }
  bool Running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

private:
  pid_t mPid = -1;
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class QtractorSmoke : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Ready());
    char folder[] = "/tmp/quillmoor-qtractor-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    mkdir((dir + "/home").c_str(), 0700);
    mkdir((dir + "/run").c_str(), 0700);
    const std::string plugin = QUILLMOOR_CLAP_PATH;
    env = {"HOME=" + dir + "/home",
           "XDG_RUNTIME_DIR=" + dir + "/run",
           "JACK_DEFAULT_SERVER=",
           "CLAP_PATH=" + plugin.substr(0, plugin.rfind('/')),
           "LD_PRELOAD=" QUILLMOOR_SEQ_STANDIN,
           "QT_QPA_PLATFORM=xcb"};
    // JACK keeps one registry of servers per machine, with room for eight, and reclaims an
    // entry left by a server that died only when its name comes again: so the names come from a
    // small pool, and a name whose server runs (another test run's) is passed over.
    for (int name = 0; name < 8 && !(jack && jack->Running()); ++name) {
      env[2] = "JACK_DEFAULT_SERVER=quillmoor-smoke-" + std::to_string(name);
      jack = std::make_unique<Child>(std::vector<std::string>{"jackd", "--no-realtime", "-d",
                                                              "dummy", "-r", "48000", "-p", "1024"},
                                     std::vector<std::string>(env.begin(), env.begin() + 3),
                                     dir + "/jackd.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    ASSERT_TRUE(jack->Running()) << "jackd with the dummy driver did not start:\n"
                                 << ReadText(dir + "/jackd.log");
  }

  // Starts Qtractor on session and waits for its main window.
  Window StartQtractor(const std::string& session) {
    qtractor = std::make_unique<Child>(std::vector<std::string>{QUILLMOOR_QTRACTOR, session}, env,
                                       dir + "/qtractor.log");
    Window main = 0;
    WaitFor([&] { return (main = driver.FindTopLevel(session.c_str())) != 0; }, 30000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return main;
  }

  // A session of one audio track with Quillmoor holding state; its path.
  std::string WriteSession(const Bytes& state) {
    std::string session = ReadText(QUILLMOOR_QTRACTOR_TEMPLATE);
    const std::string plugin = QUILLMOOR_CLAP_PATH;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"@DIRECTORY@", dir}, {"@PLUGIN@", plugin}, {"@STATE@", QCompressBase64(state)}})
      session.replace(session.find(key), key.size(), value);
    const std::string path = dir + "/smoke.qtr";
    std::ofstream(path) << session;
    return path;
  }

  // The editor as a user opens it: the track's dialog, its Plugins tab, a double-click on the
  // plug-in, at the places Qtractor puts them on a desktop of density ratio. Returns the
  // plug-in's own window inside Qtractor's editor window.
  Window OpenEditor(Window main, double ratio = 1.0) {
    const auto at = [ratio](int units) { return int(std::lround(units * ratio)); };
    driver.MoveTo(main, at(134), at(179));
    driver.Press(Button1), driver.Release(Button1), driver.Press(Button1), driver.Release(Button1);
    WaitFor([&] { return (dialog = driver.FindTopLevel("Track")) != 0; }, 10000);
    if (!dialog)
      return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    driver.Click(dialog, at(97), at(21));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    driver.MoveTo(dialog, at(60), at(50));
    driver.Press(Button1), driver.Release(Button1), driver.Press(Button1), driver.Release(Button1);
    WaitFor([&] { return (editorFrame = driver.FindTopLevel("Quillmoor - Track 1")) != 0; }, 10000);
    if (!editorFrame)
      return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<Window> children = driver.Children(editorFrame);
    return children.empty() ? 0 : children.back();
  }

  // Qtractor's main window and its editor window as one picture, placed as on the screen.
  void Screenshot(Window main, const char* name) {
    struct Part {
      int x, y;
      std::unique_ptr<RasterMemBitmap> pixels;
    };
    std::vector<Part> parts;
    int right = 0, bottom = 0;
    for (Window window : {main, editorFrame}) {
      Part part;
      Window child;
      XTranslateCoordinates(driver.GetDisplay(), window, DefaultRootWindow(driver.GetDisplay()), 0,
                            0, &part.x, &part.y, &child);
      part.pixels = driver.Capture(window);
      right = std::max(right, part.x + part.pixels->GetWidth());
      bottom = std::max(bottom, part.y + part.pixels->GetHeight());
      parts.push_back(std::move(part));
    }
    RasterMemBitmap shot(right, bottom);
    RasterClear(&shot, 0xFF202020);
    for (const Part& part : parts)
      RasterBlit(&shot, part.pixels.get(), part.x, part.y, 0, 0, part.pixels->GetWidth(),
                 part.pixels->GetHeight(), 1.0f, kRasterBlendCopy);
    RasterWritePNG(shot, TestOutputPath(name).c_str());
  }

  XDriver driver;
  std::string dir;
  std::vector<std::string> env;
  std::unique_ptr<Child> jack;
  std::unique_ptr<Child> qtractor;
  Window dialog = 0;
  Window editorFrame = 0;
};

TEST_F(QtractorSmoke, EditsAndLoadSurviveSaveAndTheReopenedSessionIsUnmodified) {
  // The session: one audio track with Quillmoor at its defaults.
  Bytes state;
  {
    EditorInstance defaults;
    state = defaults.SaveState();
  }
  const std::string path = WriteSession(state);
  // LOAD's chooser: a stand-in zenity, first on Qtractor's PATH, that picks the measurement.
  ChooserPath chooser;
  chooser.AddChooser("zenity", "exit 0", kMeasurement.c_str());
  env.push_back("PATH=" + chooser.Folder() + ":" + chooser.SavedPath());

  Window main = StartQtractor(path);
  ASSERT_NE(main, 0u) << "Qtractor did not open the session";
  Window editor = OpenEditor(main);
  ASSERT_NE(editor, 0u) << "Qtractor opened no editor";
  EXPECT_EQ(driver.SizeOf(editor).width, 800);

  // Band 2's switch, band 1's gain typed into its knob's field, and LOAD; at half scale.
  const clap_id band2 = ParamId::BandOn(2), gain1 = ParamId::BandGain(1);
  driver.Click(editor, (54 + 114 + 44) / 2, (646 + 18) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  driver.Click(editor, (62 + 36) / 2, (790 + 36) / 2, Button3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  driver.Type("+5 dB");
  driver.Key(XK_Return);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  driver.Click(editor, (1428 + 40) / 2, (916 + 18) / 2);
  // Qtractor never calls on_main_thread: the file is read on the editor's own tick.
  EditorInstance loaded;
  loaded.Set(band2, 0.0);
  loaded.Set(gain1, (24.0 + 5.0) / 48.0);
  ASSERT_TRUE(loaded.LoadState(WithPath(loaded.SaveState(), kMeasurement)));
  loaded.RunMainThreadCallback();
  const RasterBitmap& expected = *loaded.Render(kScaleHalf);
  long different = -1;
  WaitFor(
      [&] { return (different = CountDifferentPixels(*driver.Capture(editor), expected)) == 0; },
      5000);
  Screenshot(main, "qtractor-editor.png");
  if (different != 0) {
    RasterWritePNG(*driver.Capture(editor), TestOutputPath("qtractor-loaded.png").c_str());
    RasterWritePNG(expected, TestOutputPath("qtractor-loaded-expected.png").c_str());
  }
  EXPECT_EQ(different, 0) << "the editor does not show the loaded measurement and the edits";
  EXPECT_EQ(chooser.Read("args").empty(), false) << "LOAD started no chooser";

  // The track dialog is modal and its track unchanged: its Cancel button, raised above the
  // editor that covers it, closes it; the plug-in keeps what the editor did.
  driver.Activate(dialog);
  const XDriver::Size dialogSize = driver.SizeOf(dialog);
  driver.Click(dialog, dialogSize.width - 51, dialogSize.height - 21);
  struct stat before;
  stat(path.c_str(), &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  driver.Activate(main);
  driver.Key(XK_s, {XK_Control_L});
  ASSERT_TRUE(WaitFor(
      [&] {
        struct stat now;
        return stat(path.c_str(), &now) == 0 && now.st_mtime != before.st_mtime;
      },
      10000))
      << "Ctrl+S saved nothing";
  qtractor->End();

  const Bytes saved = SavedState(ReadText(path));
  ASSERT_GE(saved.size(), size_t(ParamId::kStateParamBytes)) << "Qtractor saved no state";
  EXPECT_EQ(saved[band2], 0) << "band 2 was switched off in the editor";
  EXPECT_EQ(saved[ParamId::BandOn(1)], 1);
  double gain = 0.0;
  std::memcpy(&gain, saved.data() + ParamId::StateOffset(gain1), sizeof gain);
  EXPECT_EQ(gain, 5.0) << "the typed gain";
  EXPECT_EQ(PathOf(saved), kMeasurement) << "the file LOAD picked";

  // Reopened, the session is as saved: not marked modified, neither at once nor once the
  // editor shows the saved state with its response file.
  main = StartQtractor(path);
  ASSERT_NE(main, 0u);
  // Qtractor's title ends in "[modified]" while the session differs from its file.
  EXPECT_EQ(driver.NameOf(main), path) << "the reopened session is marked modified";
  editor = OpenEditor(main);
  ASSERT_NE(editor, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(driver.NameOf(main), path) << "opening the editor marked the session modified";
  EditorInstance reference;
  ASSERT_TRUE(reference.LoadState(saved));
  reference.RunMainThreadCallback();
  std::unique_ptr<RasterMemBitmap> shown = driver.Capture(editor);
  different = CountDifferentPixels(*shown, *reference.Render(kScaleHalf));
  if (different != 0)
    RasterWritePNG(*shown, TestOutputPath("qtractor-reopened.png").c_str());
  EXPECT_EQ(different, 0) << "the reopened editor differs from the saved state's rendering";
}

// On a dense desktop Qtractor never calls set_scale and multiplies the size it is told by Qt's
// ratio for its own frame: the editor draws at full scale and fills that frame, exactly where the
// ratio divides its size (a pixel may be left over at 1.5). GDK_SCALE is no setting of Qt's:
// Qtractor's frame stays as told there.
TEST_F(QtractorSmoke, OnADenseDesktopTheEditorFillsQtractorsFrame) {
  Display* display = driver.GetDisplay();
  Bytes state;
  {
    EditorInstance defaults;
    state = defaults.SaveState();
  }
  const std::string path = WriteSession(state);
  const struct {
    const char* resources; // null: the root window has none
    const char* environment;
    double ratio; // Qt's, by which Qtractor places its own widgets
  } desktops[] = {{"Xft.dpi:\t192\n", nullptr, 2.0},
                  {nullptr, "QT_SCALE_FACTOR=2", 2.0},
                  {"Xft.dpi:\t144\n", nullptr, 1.5},
                  {nullptr, "GDK_SCALE=2", 1.0}};
  for (const auto& desktop : desktops) {
    SCOPED_TRACE(desktop.resources ? desktop.resources : desktop.environment);
    driver.SetResources(desktop.resources);
    if (desktop.environment)
      env.push_back(desktop.environment);
    Window main = StartQtractor(path);
    Window editor = main ? OpenEditor(main, desktop.ratio) : 0;
    driver.SetResources(nullptr);
    if (desktop.environment)
      env.pop_back();
    ASSERT_NE(editor, 0u) << "Qtractor opened no editor";
    const XDriver::Size shown = driver.SizeOf(editor), frame = driver.SizeOf(editorFrame);
    EXPECT_EQ(shown.width, 1600);
    EXPECT_EQ(shown.height, 1054);
    const int slack = desktop.ratio == std::floor(desktop.ratio) ? 0 : 1;
    EXPECT_GE(frame.width, shown.width) << "Qtractor's frame cuts the editor off";
    EXPECT_GE(frame.height, shown.height) << "Qtractor's frame cuts the editor off";
    EXPECT_LE(frame.width, shown.width + slack) << "the editor does not fill Qtractor's frame";
    EXPECT_LE(frame.height, shown.height + slack) << "the editor does not fill Qtractor's frame";
    // Wholly on the screen, where the server has its pixels to give.
    XMoveWindow(display, editorFrame, 0, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EditorInstance reference;
    EXPECT_EQ(CountDifferentPixels(*driver.Capture(editor), *reference.Render(kScaleFull)), 0);
    qtractor->End();
  }
}

} // namespace
