/*
 * Checks the plug-in base without a host: construction defaults, channel configurations, parameter
 * registration and the link to an editor. TestPlug logs the calls the base makes to it in mCalls,
 * so the tests can compare whole sequences and catch a missing, repeated or misplaced call.
 * RecordingEditor does the same for the editor side. The gesture tests run both without an editor,
 * where a gesture ends at once, and with one, where its end waits for a timer.
 */
#include "framework/IAudioPlugin.h"

#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

TEST(AudioPlugin, ConstructionSetsDefaults) {
  TestPlug plug("1-1 2-2", 3);
  EXPECT_EQ(plug.GetFlags(), 0u);
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  EXPECT_EQ(plug.GetLatency(), 0);
  // -1 marks a preset size not yet worked out, and likewise no gesture pending below.
  EXPECT_EQ(plug.GetPresetSize(), -1);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(plug.GetTimedGestureParam(), -1);
  EXPECT_EQ(plug.GetGraphics(), nullptr);
  EXPECT_EQ(plug.NParams(), 0);
  ASSERT_EQ(plug.NPresets(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plug.GetPreset(i)->mName.Get(), "- " + std::to_string(i + 1) + " -");
    EXPECT_FALSE(plug.GetPreset(i)->mInitialized) << "preset " << i;
  }
  EXPECT_EQ(plug.GetPreset(3), nullptr);

  // SetFlag takes a mask: several flags can be set in one call, and clearing one must leave the
  // others as they were.
  plug.SetFlag(kPlugSampleRateSet | kPlugBlockSizeSet, true);
  EXPECT_EQ(plug.GetFlags(), kPlugSampleRateSet | kPlugBlockSizeSet);
  plug.SetFlag(kPlugSampleRateSet, false);
  EXPECT_EQ(plug.GetFlags(), kPlugBlockSizeSet);
}

// Each pair is inputs-outputs, with configurations separated by a space. The channel counts are
// the largest found on each side, taken separately: "2-1 1-3" gives 2 inputs and 3 outputs, a
// combination that is not itself a configuration. A side with no channels has a null pointer
// array.
TEST(ChannelIO, StringGivesConfigurationsAndChannelCounts) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> configs;
    int nIn, nOut;
  } cases[] = {
      {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2}, {"2-2", {{2, 2}}, 2, 2}, {"0-2", {{0, 2}}, 0, 2},
      {"2-1 1-3", {{2, 1}, {1, 3}}, 2, 3}, {nullptr, {}, 0, 0},
  };
  for (const Case& c : cases) {
    TestPlug plug(c.text);
    const char* name = c.text ? c.text : "(null)";
    ASSERT_EQ(plug.NChannelIO(), int(c.configs.size())) << name;
    for (int i = 0; i < plug.NChannelIO(); ++i) {
      EXPECT_EQ(plug.GetChannelIO(i).mIn, c.configs[i].first) << name << ", configuration " << i;
      EXPECT_EQ(plug.GetChannelIO(i).mOut, c.configs[i].second) << name << ", configuration " << i;
    }
    EXPECT_EQ(plug.NInChannels(), c.nIn) << name;
    EXPECT_EQ(plug.NOutChannels(), c.nOut) << name;
    EXPECT_EQ(plug.GetInputPointers() == nullptr, c.nIn == 0) << name;
    EXPECT_EQ(plug.GetOutputPointers() == nullptr, c.nOut == 0) << name;
  }
}

TEST(AudioPluginDeathTest, ProgramConstantsAreChecked) {
  // The first string has no dash. The second starts with a good configuration, which shows that
  // checking goes on past the first one.
  EXPECT_DEATH(TestPlug("22"), AssertionMessage("channelIOStrInvalid", "ParseChannelIO"));
  EXPECT_DEATH(TestPlug("1-1 x"), AssertionMessage("channelIOStrInvalid", "ParseChannelIO"));
}

TEST(ParamRegistry, ParamsAreAddedInIndexOrder) {
  TestPlug plug;
  plug.AddParam(0, new IBoolParam("a", false));
  plug.AddParam(1, new IDoubleParam("b", 1, "", 0, -1, 1));
  EXPECT_EQ(plug.NParams(), 2);
  EXPECT_STREQ(plug.GetParam(1)->GetName(), "b");
  // An index past the end or below zero gives null instead of stopping, so callers can test the
  // result.
  EXPECT_EQ(plug.GetParam(2), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);

  plug.OnAllParamsChanged();
  EXPECT_EQ(plug.mCalls, (Calls{"change 0", "change 1"}));
}

// Parameters must be added at exactly the next free index. A higher one would leave a gap and a
// lower one would replace an existing parameter, and each stops with its own message. The plug-in
// is built inside the death statement, so it lives in the child process alone.
TEST(ParamRegistryDeathTest, OutOfOrderIndexStops) {
  EXPECT_DEATH(
      {
        TestPlug plug;
        plug.AddParam(1, new IBoolParam("a", false));
      },
      AssertionMessage("missingParam", "AddParam"));
  EXPECT_DEATH(
      {
        TestPlug plug;
        plug.AddParam(0, new IBoolParam("a", false));
        plug.AddParam(0, new IBoolParam("b", false));
      },
      AssertionMessage("duplicateParam", "AddParam"));
}

TEST(EditorLink, SetParamFromEditorSetsNotifiesThenReacts) {
  TestPlug plug;
  plug.AddParam(0, new IDoubleParam("gain", 1, "dB", 0, -12, 12));
  plug.SetParamFromEditor(0, 0.75);
  // -12 + 0.75 * 24 = 6. The log gives the normalized value with six decimals, as std::to_string
  // prints it.
  EXPECT_EQ(static_cast<IDoubleParam*>(plug.GetParam(0))->Value(), 6.0);
  EXPECT_EQ(plug.mCalls, (Calls{"notify 0 0.750000", "change 0"}));
  plug.mCalls.clear();
  plug.SetParamFromEditor(3, 0.5);
  EXPECT_TRUE(plug.mCalls.empty()) << "an index with no parameter must do nothing";
}

TEST(EditorLink, WithoutAnEditorTimedGesturesEndAtOnce) {
  TestPlug plug;
  plug.BeginTimedGesture(5);
  plug.EndTimedGesture(5);
  EXPECT_EQ(plug.GetTimedGestureParam(), -1) << "nothing may stay pending without an editor";
  plug.BeginTimedGesture(5);
  plug.EndTimedGesture(5);
  plug.BeginTimedGesture(6);
  // Gesture 6 meets both a flush and an end. The log must still hold a single "end 6", since a
  // second one would leave the host with an unmatched end.
  plug.FlushTimedGesture(true);
  plug.EndTimedGesture(6);
  EXPECT_EQ(plug.mCalls, (Calls{"begin 5", "end 5", "begin 5", "end 5", "begin 6", "end 6"}));
}

TEST(EditorLink, EditorOperationsWithoutAnEditorAreHarmless) {
  TestPlug plug;
  plug.AddParam(0, new IBoolParam("a", false));
  plug.AttachGraphics(nullptr);
  EXPECT_EQ(plug.GetGraphics(), nullptr);
  plug.RefreshEditorParams();
  EXPECT_TRUE(plug.OnEditorRescale(1)) << "the base always answers true";
  EXPECT_TRUE(plug.mCalls.empty());
}

// An editor as the base sees it: what it is asked, in order, into a log that outlives it. Called
// where the base calls an editor: the editor thread, and SetParameterFromPlug on whichever thread
// applies a change.
class RecordingEditor : public IEditor {
public:
  // The log is borrowed. It must outlive the editor, because the destructor writes the last entry
  // to it.
  explicit RecordingEditor(Calls* log) : mLog(log) {}
  ~RecordingEditor() override { mLog->push_back("deleted"); }

  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override {
    mLog->push_back("value " + std::to_string(paramIdx) + " " + std::to_string(value) +
                    (normalized ? " normalized" : ""));
  }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  bool WindowIsOpen() override { return false; }
  int GetWidth() const override { return 1600; }
  int GetHeight() const override { return 1054; }
  int GetScale() const override { return kScaleHalf; }
  void Rescale(int scale) override { mLog->push_back("rescale " + std::to_string(scale)); }
  void SetWantedScale(int) override {}
  int GetWantedScale() const override { return kScaleHalf; }
  double GetQtHostRatio() const override { return 1.0; }
  // The tick rate behind the expected timer value: half a second at 24 ticks a second is 12 ticks.
  int GetFPS() const override { return 24; }
  void SetParamChangeTimer(int ticks) override {
    mLog->push_back("timer " + std::to_string(ticks));
  }
  void CancelParamChangeTimer() override { mLog->push_back("cancel timer"); }

private:
  Calls* mLog;
};

TEST(EditorLink, TheBaseDrivesAnAttachedEditorThroughItsInterfaceAndDeletesIt) {
  // Declared outside the inner block so that it is still there when the plug-in's destructor
  // deletes the editor.
  Calls editor;
  {
    TestPlug plug;
    plug.AddParam(0, new IBoolParam("on", true));
    plug.AddParam(1, new IDoubleParam("gain", 1, "dB", -6, -12, 12));
    plug.AttachGraphics(new RecordingEditor(&editor));
    // The gain is at (-6 + 12) / 24 = 0.25 of its range.
    EXPECT_EQ(editor, (Calls{"value 0 1.000000 normalized", "value 1 0.250000 normalized"}))
        << "attaching must push every value, normalised, in index order";

    plug.BeginTimedGesture(1);
    // Drops the values pushed while attaching, so the timer request stands alone in the next
    // comparison.
    editor.clear();
    plug.EndTimedGesture(1);
    EXPECT_EQ(editor, (Calls{"timer 12"})) << "the gesture ends half a second of ticks later";
    // With an editor attached the gesture stays pending after EndTimedGesture until the timer or a
    // flush ends it. The flush also cancels the timer, which would otherwise fire for a finished
    // gesture.
    EXPECT_EQ(plug.GetTimedGestureParam(), 1);
    plug.FlushTimedGesture(true);
    EXPECT_EQ(editor, (Calls{"timer 12", "cancel timer"}));
    EXPECT_EQ(plug.mCalls, (Calls{"begin 1", "end 1"}));

    editor.clear();
    EXPECT_TRUE(plug.OnEditorRescale(kScaleHalf));
    EXPECT_EQ(editor, (Calls{"rescale 0"})) << "the base keeps full scale";
    // Leaves the log empty, so the deletion is the one entry expected after the block.
    editor.clear();
  }
  EXPECT_EQ(editor, (Calls{"deleted"})) << "the instance owns its editor";
}

TEST(AudioPluginLock, EditorOperationsTakeTheLockAgainOnTheSameThread) {
  TestPlug plug;
  plug.AddParam(0, new IBoolParam("a", false));
  // A binding calls these with the lock already held; a plain mutex would hang here.
  std::lock_guard<std::recursive_mutex> held(plug.GetMutex());
  plug.SetParamFromEditor(0, 1.0);
  plug.BeginTimedGesture(0);
  plug.EndTimedGesture(0);
  // The gesture has already ended, so this flush adds nothing to the log.
  plug.FlushTimedGesture(true);
  EXPECT_EQ(plug.mCalls, (Calls{"notify 0 1.000000", "change 0", "begin 0", "end 0"}));
}
