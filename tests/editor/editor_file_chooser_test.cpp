// The response-file selector with the Linux file chooser: a stand-in chooser program placed alone
// on PATH answers as zenity or kdialog would, while the test drives the editor as the window's
// timer does, and the host sees the selector's gestures through the real params flush.
#include "correction/Correction.h"
#include "dsp/BandTypes.h"
#include "plugin/editor/FileSelector.h"
#include "tests/editor/EditorInstance.h"
#include "tests/support/ChooserPath.h"
#include "tests/support/ParamIds.h"
#include "tests/support/ReadText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Control index of the text label over the graph where the editor writes the outcome of a file
// load or a refusal. Indices follow the order in which the editor adds its controls, so inserting
// one before it breaks this number.
constexpr int kStatusLabel = 4;
// A point inside the selector's rectangle, x 1428 to 1542 and y 916 to 956, and left of the unload
// button that begins at x 1542.
constexpr int kButtonX = 1440, kButtonY = 930;
const std::string kMeasurement = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";
// Press and release are two complete gestures because the chooser stays open between them: the
// first ends at once with the value at 1, the second opens when the chooser is done.
const std::vector<std::string> kPress = {"begin 54", "value 54 1", "end 54"};
const std::vector<std::string> kRelease = {"begin 54", "value 54 0", "end 54"};

// Whether process pid runs: it exists and is no zombie waiting for a parent that may never reap.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the state
  // letter is found from the last one: in "123 (sleep) S 1" that is index 10 and the state is at
  // 12.
  const size_t end = text.rfind(')');
  // A process that is gone leaves text empty, so rfind gives npos and the answer is false.
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// A left click on the selector, as the window hands it over.
void ClickSelector(EditorInstance& e, IMouseMod mod = IMouseMod(true)) {
  // Both halves arrive back to back, so the button is already up long before a chooser can answer.
  // The release the host sees therefore waits for the chooser, not for the mouse.
  e.graphics->OnMouseDown(kButtonX, kButtonY, mod);
  e.graphics->OnMouseUp(kButtonX, kButtonY, mod);
}

// The window's timer, its main-thread work included, until the selector reports; then the host's
// main-thread callback.
std::vector<std::string> WaitForRelease(EditorInstance& e) {
  // The caller must have flushed the press before coming here, since the first events found are
  // returned whatever they are.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The main-thread work of the tick before: the editor is refreshed while the chooser is open.
    e.plug.OnEditorTick();
    // Polling comes before the flush so that a release made by this poll is collected in the same
    // pass.
    e.graphics->PollFilePrompt();
    std::vector<std::string> events = e.Flush();
    if (!events.empty()) {
      // Runs only after the release was taken, so changes made by this callback are not in the
      // returned list. They wait for the caller's next Flush, which is how the correction test
      // tells the band gestures from the release.
      e.RunMainThreadCallback();
      return events;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A text that equals no expected list, so a timeout appears by name in the caller's failed
  // comparison.
  return {"(no report within 10 s)"};
}

TEST(EditorFileChooser, ChosenFileIsLoadedAndReportedInItsOwnGesture) {
  ChooserPath chooser;
  chooser.AddChooser("zenity", "exit 0", kMeasurement.c_str());
  EditorInstance e;
  ClickSelector(e);
  EXPECT_EQ(e.Flush(), kPress) << "the press is reported while the chooser is open";
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Path(), kMeasurement);
  EXPECT_EQ(e.LabelText(kStatusLabel), "");
  const std::string args = chooser.Read("args");
  EXPECT_NE(args.find("--file-selection\n"), std::string::npos) << args;
  EXPECT_NE(args.find("*.csv *.txt"), std::string::npos) << "not filtered to csv and txt: " << args;
}

// A person takes longer than one of the editor's ticks to choose: the ticks that bring the
// controls up to date from the plug-in run while the prompt is open.
TEST(EditorFileChooser, TicksWhileTheChooserIsOpenStillEndInTheRelease) {
  ChooserPath chooser;
  chooser.AddChooser("zenity",
                     "until [ -e '" + chooser.File("go") + "' ]; do /bin/sleep 0.01; done; exit 0",
                     kMeasurement.c_str());
  EditorInstance e;
  ClickSelector(e);
  EXPECT_EQ(e.Flush(), kPress);
  for (int i = 0; i < 2000 && chooser.Read("pid").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(chooser.ChooserPid(), 0) << "the chooser did not start";
  for (int tick = 0; tick < 3; ++tick) {
    e.graphics->PollFilePrompt();
    e.RunMainThreadCallback();
  }
  EXPECT_TRUE(e.Flush().empty()) << "reported while the chooser is open";
  std::ofstream(chooser.File("go")).close();
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Path(), kMeasurement);
  // One more round of main-thread work, so that the controls have taken up the released value
  // before they are checked.
  e.RunMainThreadCallback();
  EXPECT_EQ(e.plug.GetParam(int(ParamId::kFreqResponse))->GetNormalized(), 0.0);
  // The parameter can be back at 0 while a control bound to it still holds 1, so the controls are
  // checked separately from the parameter.
  for (int i = 0; i < e.graphics->GetNControls(); ++i) {
    if (e.graphics->GetControl(i)->GetParamIdx() == int(ParamId::kFreqResponse)) {
      EXPECT_EQ(e.graphics->GetControl(i)->GetValue(), 0.0) << "the button is still drawn pressed";
    }
  }
}

TEST(EditorFileChooser, NothingChosenKeepsThePathAndStillReleases) {
  const struct {
    const char* what;
    std::string body;
    const char* answer;
  } cases[] = {{"cancelled", "exit 1", nullptr},
               {"printed nothing", "exit 0", nullptr},
               {"failed after printing", "exit 5", "/tmp/other.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChooserPath chooser;
    chooser.AddChooser("zenity", c.body, c.answer);
    EditorInstance e;
    // A path is loaded first, because with none held a wrongly cleared path would look the same as
    // a kept one.
    ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), kMeasurement)));
    ClickSelector(e);
    EXPECT_EQ(e.Flush(), kPress);
    EXPECT_EQ(WaitForRelease(e), kRelease);
    EXPECT_EQ(e.Path(), kMeasurement);
  }
}

TEST(EditorFileChooser, PathReachesNoShell) {
  ChooserPath chooser;
  // A shell would run these in its working folder, which is this test's.
  const std::string folder =
      chooser.File("My \"HD 650\" 'open' $(touch quillmoor-m1) `touch quillmoor-m2`; Kopfhörer ü");
  // copy_file creates no folders, so the one with the awkward name must exist first.
  fs::create_directory(folder);
  const std::string file = folder + "/Messung für Köln.csv";
  fs::copy_file(kMeasurement, file);
  chooser.AddChooser("zenity", "exit 0", file.c_str());
  EditorInstance e;
  ClickSelector(e);
  e.Flush();
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Path(), file);
  // The path alone could be held correctly and still be opened under a mangled name; an empty
  // status shows that the file was read too.
  EXPECT_EQ(e.LabelText(kStatusLabel), "") << "the file was not found under its exact name";
  EXPECT_FALSE(fs::exists("quillmoor-m1")) << "a shell ran the path's $(...)";
  EXPECT_FALSE(fs::exists("quillmoor-m2")) << "a shell ran the path's backticks";
}

TEST(EditorFileChooser, KdialogServesWithoutZenity) {
  ChooserPath chooser;
  // Only kdialog is on PATH, so the answer can come only if the editor moves on from the absent
  // zenity and uses kdialog's own options.
  chooser.AddChooser("kdialog", "exit 0", kMeasurement.c_str());
  EditorInstance e;
  ClickSelector(e);
  e.Flush();
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Path(), kMeasurement);
  const std::string args = chooser.Read("args");
  EXPECT_NE(args.find("--getopenfilename\n"), std::string::npos) << args;
  EXPECT_NE(args.find("*.csv *.txt"), std::string::npos) << args;
}

TEST(EditorFileChooser, WithoutAChooserTheStatusLabelSaysSo) {
  ChooserPath chooser; // an empty PATH folder
  EditorInstance e;
  e.graphics->OnMouseDown(kButtonX, kButtonY, IMouseMod(true));
  // Unlike kPress, no "end 54" follows the press: with no chooser started the gesture stays open
  // until the mouse button goes up, and the release closes it.
  EXPECT_EQ(e.Flush(), (std::vector<std::string>{"begin 54", "value 54 1"}));
  e.graphics->OnMouseUp(kButtonX, kButtonY, IMouseMod(true));
  EXPECT_EQ(e.Flush(), (std::vector<std::string>{"value 54 0", "end 54"}))
      << "the release completes at once, inside the click's gesture";
  e.RunMainThreadCallback();
  EXPECT_EQ(e.LabelText(kStatusLabel), FileSelector::kNoChooserText);
}

TEST(EditorFileChooser, PathLongerThanTheStateHoldsIsRefused) {
  ChooserPath chooser;
  // One slash and 1024 letters, 1025 characters in all.
  const std::string tooLong = "/" + std::string(1024, 'p');
  chooser.AddChooser("zenity", "exit 0", tooLong.c_str());
  EditorInstance e;
  ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), kMeasurement)));
  ClickSelector(e);
  e.Flush();
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Path(), kMeasurement) << "the refused path replaced the one held";
  EXPECT_EQ(e.LabelText(kStatusLabel), FileSelector::kPathTooLongText);
  // The size of the state grows with the length of the path it holds, so a stored 1025-character
  // path would show here even if Path() hid it.
  EXPECT_EQ(e.SaveState().size(), 341u + 4 + kMeasurement.size()) << "the state stays writable";
}

TEST(EditorFileChooser, ChooserStillOpenIsEndedWithTheEditor) {
  ChooserPath chooser;
  chooser.AddChooser("zenity", "/bin/sleep 30 & echo $! > '" + chooser.File("child") + "'; wait",
                     kMeasurement.c_str());
  // Declared outside the block because the last check comes after the editor in it has been
  // destroyed.
  pid_t pid = 0;
  {
    EditorInstance e;
    ClickSelector(e);
    e.Flush();
    for (int i = 0; i < 2000 && chooser.Read("pid").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid = chooser.ChooserPid();
    ASSERT_GT(pid, 0) << "the chooser did not start";
    e.graphics->PollFilePrompt();
    EXPECT_TRUE(e.Flush().empty()) << "reported while the chooser is open";
    // A second click while it is open only presses and releases the button.
    e.graphics->OnMouseDown(kButtonX, kButtonY, IMouseMod(true));
    EXPECT_EQ(e.Flush(), (std::vector<std::string>{"begin 54", "value 54 1"}));
    e.graphics->OnMouseUp(kButtonX, kButtonY, IMouseMod(true));
    EXPECT_EQ(e.Flush(), (std::vector<std::string>{"value 54 0", "end 54"}));

    // The stand-in writes its child's pid after its own: a loaded machine runs between the two.
    for (int i = 0; i < 2000 && chooser.Read("child").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t child = pid_t(std::atoi(chooser.Read("child").c_str()));
    ASSERT_GT(child, 0) << "the chooser's child did not start";
    e.graphics->CloseWindow();
    EXPECT_EQ(e.Flush(), kRelease) << "closing the editor completes the release as a cancel";
    EXPECT_EQ(e.Path(), "");
    // Checked without waiting: the chooser must have ended by the time CloseWindow returns, though
    // Running also counts an unreaped zombie as ended.
    EXPECT_FALSE(Running(pid)) << "the chooser outlived the editor";
    // Not ours to reap: the child ends a scheduling slice after the signal.
    for (int i = 0; i < 1000 && Running(child); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Running(child)) << "the chooser's child outlived the editor";

    // The same editor can open a chooser again after its window was closed. This one is left open
    // for the destructor to end.
    ClickSelector(e);
    e.Flush();
    // The first chooser's pid is still on record, so the wait is for a different number and not
    // for a non-empty file.
    for (int i = 0; i < 2000 && chooser.ChooserPid() == pid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid = chooser.ChooserPid();
  }
  EXPECT_FALSE(Running(pid)) << "destroying the plug-in left its chooser running";
}

// The bands as the plug-in holds them, against what the correction module makes of file.
void ExpectBandsOf(EditorInstance& e, const std::string& file) {
  CorrectionSettings settings{48000.0};
  settings.maxDeviationDb = 1e9;
  Correction wanted;
  // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on with
  // its remaining checks.
  ASSERT_TRUE(CorrectionFromFile(
      ReadText(file), settings,
      BandLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}}, wanted))
      << wanted.error;
  std::lock_guard<std::recursive_mutex> lock(e.plug.GetMutex());
  for (int k = 0; k < ParamId::kNumBands; ++k) {
    const BandSetting& band = wanted.plan.bands[k];
    EXPECT_EQ(e.plug.GetParam(int(ParamId::BandOn(k + 1)))->GetNormalized(), band.on ? 1.0 : 0.0)
        << "band " << k + 1;
    // For a band that is off only the switch is compared; its other values may differ.
    if (!band.on)
      continue;
    const BandFilter& held = e.plug.GetBand(k);
    // Frequency and Q are compared relative to their size, 1e-6 Hz at 1000 Hz. Gain takes an
    // absolute tolerance, because a relative one would shrink to nothing at 0 dB.
    EXPECT_NEAR(held.frequency, band.frequency, 1e-9 * band.frequency) << "band " << k + 1;
    EXPECT_NEAR(held.gain, band.gain, 1e-9) << "band " << k + 1;
    EXPECT_NEAR(held.Q, band.q, 1e-9 * band.q) << "band " << k + 1;
    EXPECT_EQ(held.type, FilterType(band.kind)) << "band " << k + 1;
  }
}

// Parameter ids of events that come as begin, value, end triples; empty when any does not.
std::vector<clap_id> GestureIds(const std::vector<std::string>& events) {
  std::vector<clap_id> ids;
  // No events at all also give an empty list, so a caller that asserts a non-empty result catches
  // both silence and broken triples.
  if (events.size() % 3)
    return ids;
  for (size_t i = 0; i < events.size(); i += 3) {
    clap_id begin = 0, value = 1, end = 2;
    // "begin 19", "value 19 0.5", "end 19" give the id 19. Interleaved gestures of two parameters
    // fail the comparison and void the whole list.
    if (std::sscanf(events[i].c_str(), "begin %u", &begin) != 1 ||
        std::sscanf(events[i + 1].c_str(), "value %u", &value) != 1 ||
        std::sscanf(events[i + 2].c_str(), "end %u", &end) != 1 || begin != value || value != end)
      return {};
    ids.push_back(begin);
  }
  return ids;
}

TEST(EditorFileChooser, CorrectionFileSetsTheBandsEachInAGestureAndKeepsTheResponse) {
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"/corrections/Q 0.18 bells.txt",
       "BANDS FROM Q 0.18 bells.txt: FITTED, LARGEST DEVIATION 0.00"},
      {"/autoeq/Sony WH-1000XM4 ParametricEQ.txt",
       "BANDS FROM Sony WH-1000XM4 ParametricEQ.txt: APPLIED EXACTLY"},
      {"/corrections/HD 650 GraphicEQ.txt", "BANDS FROM HD 650 GraphicEQ.txt: FITTED, LARGEST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = std::string(QUILLMOOR_TEST_DATA) + c.file;
    ChooserPath chooser;
    chooser.AddChooser("zenity", "exit 0", file.c_str());
    EditorInstance e;
    ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), kMeasurement)));
    // Drops whatever loading the state may have queued, so the next flush holds the press alone.
    e.Flush();
    ClickSelector(e);
    EXPECT_EQ(e.Flush(), kPress);
    EXPECT_EQ(WaitForRelease(e), kRelease);
    const std::vector<std::string> events = e.Flush();
    const std::vector<clap_id> ids = GestureIds(events);
    ASSERT_FALSE(ids.empty()) << "no begin, value, end for each change: " << events.size();
    EXPECT_NE(std::find(ids.begin(), ids.end(), ParamId::BandGain(1)), ids.end())
        << "f1Gain was not reported";
    EXPECT_NE(std::find(ids.begin(), ids.end(), ParamId::kOut), ids.end())
        << "out was not reported";
    EXPECT_EQ(std::find(ids.begin(), ids.end(), ParamId::kFreqResponse), ids.end());
    EXPECT_EQ(std::set<clap_id>(ids.begin(), ids.end()).size(), ids.size())
        << "a change reported twice";
    ExpectBandsOf(e, file);
    // rfind from position 0 matches only at the start, so says is a prefix; the last case stops
    // before the deviation and leaves its number open.
    EXPECT_EQ(e.LabelText(kStatusLabel).rfind(c.says, 0), 0u) << e.LabelText(kStatusLabel);
    EXPECT_EQ(e.Path(), kMeasurement) << "the measured response stays loaded";
    std::lock_guard<std::recursive_mutex> lock(e.plug.GetMutex());
    EXPECT_EQ(e.plug.GetModel().lastCorrectionFile, file.substr(file.rfind('/') + 1))
        << "the model does not say which correction was applied last";
  }
}

TEST(EditorFileChooser, CorrectionFileThatCannotApplyChangesNothing) {
  ChooserPath chooser;
  const std::string file = chooser.File("lowpass.txt");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // chosen. Its first line is a valid preamp, which must not be applied when the second is
  // refused.
  std::ofstream(file) << "Preamp: -3 dB\nFilter 1: ON LP Fc 100 Hz\n";
  chooser.AddChooser("zenity", "exit 0", file.c_str());
  EditorInstance e;
  ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), kMeasurement)));
  const std::vector<uint8_t> before = e.SaveState();
  e.Flush();
  ClickSelector(e);
  e.Flush();
  EXPECT_EQ(WaitForRelease(e), kRelease);
  EXPECT_EQ(e.Flush(), std::vector<std::string>());
  // Compares the whole state byte for byte, so a preamp or band changed before the refusal would
  // show, as would a lost path.
  EXPECT_EQ(e.SaveState(), before);
  EXPECT_EQ(e.LabelText(kStatusLabel),
            "NOT APPLIED: lowpass.txt line 2: \"Filter 1: ON LP Fc 100 Hz\": filter type LP has no "
            "counterpart in this equaliser (peaking, low shelf, high shelf)");
}

} // namespace
