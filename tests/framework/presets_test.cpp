/*
 * Checks how parameter values are written to state chunks and presets and restored from them.
 * PresetPlug supplies a fixed set of parameters whose byte layout the tests work out by hand and
 * compare with what was written. Whole states carry the global parameter while presets leave it
 * out, so the same values take 18 bytes in one form and 17 in the other. The preset tests then
 * follow the life of a preset: named but uninitialised, captured from the current values, loaded
 * back and made current.
 */
#include "framework/IAudioPlugin.h"

#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

// Takes the bytes up to the cursor, not up to the size: a chunk is often resized larger than what
// is put into it, and the bytes after the cursor are not part of the data.
Bytes Written(const StateChunk& chunk) {
  return Bytes(chunk.GetData(), chunk.GetData() + chunk.GetCursor());
}

// Appends the double in the machine's own byte order, the form in which a parameter stores it, so
// expected and written bytes can be compared directly.
void AppendDouble(Bytes* bytes, double v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  bytes->insert(bytes->end(), b, b + 8);
}

// Four parameters: a switch (on), a gain, a global view switch, a frequency. Non-global part
// of a preset: 1 + 8 + 8 = 17 bytes; the whole state 18.
class PresetPlug : public TestPlug {
public:
  explicit PresetPlug(int nPresets = 4) : TestPlug("2-2", nPresets) {
    AddParam(0, new IBoolParam("on", true));
    AddParam(1, new IDoubleParam("gain", 1, "dB", -3.0, -12.0, 12.0));
    AddParam(2, new IBoolParam("view", false));
    GetParam(2)->SetGlobal(true);
    AddParam(3, new IDoubleExpParam("freq", 0, "Hz", 3.0, 1000.0, 20.0, 20000.0));
  }
  // The static casts in these accessors rely on the types the constructor adds at each index.
  // Changing the order or type of a parameter there means changing the cast here.
  IBoolParam* On() { return static_cast<IBoolParam*>(GetParam(0)); }
  IDoubleParam* Gain() { return static_cast<IDoubleParam*>(GetParam(1)); }
  IBoolParam* View() { return static_cast<IBoolParam*>(GetParam(2)); }
  IDoubleParam* Freq() { return static_cast<IDoubleParam*>(GetParam(3)); }
};

} // namespace

TEST(StateChunk, StateHoldsEveryValueInIndexOrder) {
  PresetPlug plug;
  plug.View()->Set(true);
  StateChunk chunk;
  ASSERT_TRUE(chunk.Resize(64));
  ASSERT_TRUE(plug.SerializeState(&chunk));
  Bytes expected = {1};
  AppendDouble(&expected, -3.0);
  expected.push_back(1);
  AppendDouble(&expected, 1000.0);
  EXPECT_EQ(Written(chunk), expected);
  EXPECT_EQ(plug.ParamsSerializedSize(0, plug.NParams()), 18);
  // The end index is exclusive: parameters 1 and 2 take 8 + 1 = 9 bytes.
  EXPECT_EQ(plug.ParamsSerializedSize(1, 3), 9);

  StateChunk preset;
  ASSERT_TRUE(preset.Resize(64));
  ASSERT_TRUE(plug.SerializePreset(&preset));
  // The global switch sits after the first switch and the gain, at offset 1 + 8 = 9. Removing that
  // one byte turns the expected state into the expected preset.
  expected.erase(expected.begin() + 9);
  EXPECT_EQ(Written(preset), expected) << "a preset leaves the global parameter out";

  const struct {
    bool nonGlobal, global;
    int bytes;
  } selections[] = {{true, true, 18}, {true, false, 17}, {false, true, 1}, {false, false, 0}};
  for (const auto& s : selections)
    EXPECT_EQ(plug.SelectedParamsSerializedSize(s.nonGlobal, s.global), s.bytes)
        << "non-global " << s.nonGlobal << ", global " << s.global;
}

TEST(StateChunk, ShortStateStopsAtTheMissingValueAndKeepsWhatWasRead) {
  PresetPlug source;
  source.On()->Set(false);
  source.Gain()->Set(6.5);
  source.View()->Set(true);
  source.Freq()->Set(440.0);
  StateChunk chunk;
  ASSERT_TRUE(chunk.Resize(18));
  ASSERT_TRUE(source.SerializeState(&chunk));

  // The bytes are all there but the chunk counts 14: the frequency is cut in the middle.
  ASSERT_TRUE(chunk.Resize(14));
  // The first three values end at byte 10 and the frequency would need bytes 10 to 17, past the 14
  // that count. Loading is not undone on failure: the three values already read stay in the
  // plug-in.
  PresetPlug plug;
  EXPECT_EQ(plug.UnserializeState(&chunk, 0), -1);
  EXPECT_FALSE(plug.On()->Bool());
  EXPECT_EQ(plug.Gain()->Value(), 6.5);
  EXPECT_TRUE(plug.View()->Bool());
  EXPECT_EQ(plug.Freq()->Value(), 1000.0) << "the cut value must stay as it was";

  const uint8_t* storage = chunk.GetData();
  // Shrinking changed the counted size but not the stored bytes, so the full state can be read
  // again without writing it a second time.
  ASSERT_TRUE(chunk.Resize(18));
  EXPECT_EQ(chunk.GetData(), storage) << "growing back within the capacity must not reallocate";
  EXPECT_EQ(plug.UnserializeState(&chunk, 0), 18);
  EXPECT_EQ(plug.Freq()->Value(), 440.0);
}

TEST(StateChunk, StartPositionsOutsideTheChunkAreRefused) {
  PresetPlug plug;
  StateChunk chunk;
  ASSERT_TRUE(chunk.Resize(32));
  plug.SerializePreset(&chunk);
  EXPECT_EQ(plug.UnserializePreset(&chunk, -1), -1);
  // The two calls differ for a negative start: a state load gives the start back, and a preset
  // load gives -1. A caller that tests for -1 alone would miss the first.
  EXPECT_EQ(plug.UnserializeState(&chunk, -5), -5) << "a negative start comes back unchanged";
  EXPECT_EQ(plug.UnserializePreset(&chunk, 32), -1);
  EXPECT_EQ(plug.UnserializePreset(&chunk, 0), 17);

  // With no values to read, the start position is returned as the end position, and serializing
  // nothing still counts as success.
  TestPlug empty;
  EXPECT_EQ(empty.UnserializeState(&chunk, 3), 3) << "no parameters: the start position";
  EXPECT_TRUE(empty.SerializeState(&chunk));
}

TEST(StateChunk, ReadsAreBoundedByTheCurrentSize) {
  StateChunk chunk;
  ASSERT_TRUE(chunk.Resize(8));
  // In two's complement -2 is 0xFFFFFFFE, hence the bytes FE FF FF FF, lowest first.
  const int32_t a = 0x01020304, b = -2;
  chunk.Put(&a);
  chunk.Put(&b);
  EXPECT_EQ(Written(chunk), (Bytes{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF})) << "little-endian";
  int32_t read = 0;
  EXPECT_EQ(chunk.Get(&read, 4), 8);
  EXPECT_EQ(read, -2);
  read = 7;
  // Position 5 would need bytes up to 9, one more than the 8 there are.
  EXPECT_EQ(chunk.Get(&read, 5), -1);
  EXPECT_EQ(chunk.Get(&read, -1), -1);
  ASSERT_TRUE(chunk.Resize(6));
  EXPECT_EQ(chunk.Get(&read, 4), -1) << "bytes past the size must not be read";
  EXPECT_EQ(read, 7) << "a refused read must leave the output alone";
  // Reading zero bytes exactly at the end is in bounds and returns the position unchanged, whereas
  // four bytes from position 4 are refused.
  EXPECT_EQ(chunk.GetBytes(&read, 0, 6), 6) << "nothing at the end is there";
}

TEST(StateChunkDeathTest, WritesPastTheCapacityStop) {
  StateChunk chunk;
  ASSERT_TRUE(chunk.Resize(5));
  const int32_t v = 1;
  chunk.Put(&v);
  EXPECT_DEATH(chunk.Put(&v), AssertionMessage("notEnoughAllocated", "AssertSize"));
  PresetPlug plug;
  StateChunk small;
  // Ten bytes hold the first three values exactly, 1 + 8 + 1, so the stop comes when the frequency
  // is written.
  ASSERT_TRUE(small.Resize(10));
  EXPECT_DEATH(plug.SerializeState(&small), AssertionMessage("notEnoughAllocated", "AssertSize"));
}

TEST(Presets, ConstructionSequenceCapturesDefaultsIntoEveryPreset) {
  PresetPlug plug(16);
  // A negative size asks for the size to be computed from the parameters. The later 40 is larger
  // than the 17 needed, which lets the loop below tell the size of a chunk from the bytes written
  // to it.
  ASSERT_TRUE(plug.SetPresetSize(-1));
  EXPECT_EQ(plug.GetPresetSize(), 17) << "the non-global parameters";
  ASSERT_TRUE(plug.SetPresetSize(40));
  EXPECT_TRUE(plug.CapturePresets("Default", 1));
  EXPECT_TRUE(plug.LoadPreset(0));
  // A negative count captures into each remaining preset until none is left. Running out is
  // reported as false even though the captures were made, as the loop below confirms.
  EXPECT_FALSE(plug.CapturePresets(nullptr, -1)) << "runs out of presets";

  EXPECT_STREQ(plug.GetPreset(0)->mName.Get(), "Default");
  const Bytes first = Written(plug.GetPreset(0)->mChunk);
  EXPECT_EQ(first.size(), 17u);
  for (int i = 0; i < 16; ++i) {
    const IPreset* preset = plug.GetPreset(i);
    EXPECT_TRUE(preset->mInitialized) << "preset " << i;
    EXPECT_EQ(preset->mChunk.Size(), 40) << "preset " << i << " is sized to the preset size";
    EXPECT_EQ(Written(preset->mChunk), first) << "preset " << i << " holds the defaults";
    if (i > 0) {
      EXPECT_EQ(preset->mName.Get(), "- " + std::to_string(i + 1) + " -");
    }
  }

  const Bytes before = first;
  // Every preset is initialised by now, so there is nowhere to capture to and neither names nor
  // data are touched.
  EXPECT_FALSE(plug.CapturePresets("Other", 3));
  EXPECT_STREQ(plug.GetPreset(1)->mName.Get(), "- 2 -") << "nothing may change";
  EXPECT_EQ(Written(plug.GetPreset(1)->mChunk), before);
}

TEST(Presets, CaptureNamesAreCutAndCountedCapturesStop) {
  PresetPlug plug(3);
  const std::string longName(300, 'n');
  EXPECT_TRUE(plug.CapturePresets(longName.c_str(), 2));
  EXPECT_EQ(plug.GetPreset(0)->mName.GetLength(), 256);
  EXPECT_TRUE(plug.GetPreset(1)->mInitialized);
  EXPECT_FALSE(plug.GetPreset(2)->mInitialized) << "a count of 2 captures two";
  // SetPresetSize was never called here: the first capture worked the size out.
  EXPECT_EQ(plug.GetPresetSize(), 17) << "computed when first needed";
}

TEST(Presets, LoadPresetRestoresReactsAndBecomesCurrent) {
  PresetPlug plug(3);
  plug.Gain()->Set(4.0);
  plug.View()->Set(true);
  ASSERT_TRUE(plug.CapturePresets("four", 1));
  plug.Gain()->Set(-8.0);
  plug.View()->Set(false);
  plug.mCalls.clear();

  ASSERT_TRUE(plug.LoadPreset(0));
  EXPECT_EQ(plug.Gain()->Value(), 4.0);
  EXPECT_FALSE(plug.View()->Bool()) << "a preset does not carry a global parameter";
  // The change notice goes to every parameter, the global one included although its value was not
  // loaded, and the restored notice comes after them.
  EXPECT_EQ(plug.mCalls, (Calls{"change 0", "change 1", "change 2", "change 3", "restored 0"}));

  // A preset not yet initialised takes the current values.
  plug.Gain()->Set(1.5);
  plug.mCalls.clear();
  ASSERT_TRUE(plug.LoadPreset(2));
  EXPECT_TRUE(plug.GetPreset(2)->mInitialized);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
  // The values were copied into the preset and not out of it, so no parameter changed and no
  // change notices are sent.
  EXPECT_EQ(plug.mCalls, (Calls{"restored 2"}));
  plug.Gain()->Set(0.0);
  ASSERT_TRUE(plug.LoadPreset(-1)) << "a negative index is the current preset";
  EXPECT_EQ(plug.Gain()->Value(), 1.5);

  plug.mCalls.clear();
  EXPECT_FALSE(plug.LoadPreset(3));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
  EXPECT_TRUE(plug.mCalls.empty()) << "an index outside the list must change nothing";
}

TEST(Presets, LoadingAnUnreadablePresetFails) {
  PresetPlug plug(2);
  ASSERT_TRUE(plug.CapturePresets(nullptr, 2));
  // Five bytes cover the switch but cut the gain, which needs bytes 1 to 8. A failed load does not
  // move the current index.
  ASSERT_TRUE(plug.GetPreset(1)->mChunk.Resize(5));
  EXPECT_FALSE(plug.LoadPreset(1));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

// A plug-in made without presets gets a single unnamed one holding the current values. Where
// presets exist the call leaves them alone and does not even initialise the first.
TEST(Presets, EnsureDefaultPresetOnlyWhenThereIsNone) {
  PresetPlug none(0);
  none.EnsureDefaultPreset();
  ASSERT_EQ(none.NPresets(), 1);
  EXPECT_STREQ(none.GetPreset(0)->mName.Get(), "");
  EXPECT_TRUE(none.GetPreset(0)->mInitialized);
  EXPECT_EQ(none.GetPreset(0)->mChunk.GetCursor(), 17);

  PresetPlug some(2);
  some.EnsureDefaultPreset();
  EXPECT_EQ(some.NPresets(), 2);
  EXPECT_FALSE(some.GetPreset(0)->mInitialized);
}
