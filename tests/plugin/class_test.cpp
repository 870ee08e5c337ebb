// QuillmoorPlugin used directly, where a host cannot look: presets, band records, the custom-data
// reader's limits, the response path holder and the deferred response reload.
#include "plugin/QuillmoorPlugin.h"
#include "plugin/editor/ResponsePath.h"
#include "tests/support/EditorHost.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace ParamId;

// Builds the plug-in directly on a test host and reads what its own class exposes: preset chunks,
// each band's filter, the position the state reader returns, and whether an editor exists. Most
// tests make a fresh Instance, change parameters through Set with normalized values from 0 to 1,
// and read the result back through On or GetBand. Expected sizes and offsets come from ParamId, so
// the id table and the plug-in have to agree. The editor test instead drives init, GUI and state
// through the CLAP structures.
const int kGraphView = kEqGraph, kTipoF1 = kTypeBand1, kTipoF12 = kTypeBand12;

struct Instance {
  // Must stay above plug: members are built in this order and destroyed in reverse, so the host
  // exists before the plug-in asks for it and outlives it.
  TestHost host;
  QuillmoorPlugin plug{host.Get()};
};

bool On(QuillmoorPlugin& plug, int idx) {
  return plug.GetParam(idx)->GetNormalized() >= 0.5;
}

// An instance that is not active applies a change to its DSP state at once.
void Set(QuillmoorPlugin& plug, int idx, double normalized) {
  plug.SetParamFromEditor(idx, normalized);
}

// What a host cannot see of the ids table: which parameters stay out of presets, and the bytes
// each one takes in a state.
TEST(ParamIds, GlobalFlagsAndSavedSizesAreThePlugins) {
  Instance instance;
  // An ASSERT, because the loop below dereferences the parameter of each id up to kCount
  // unchecked.
  ASSERT_EQ(instance.plug.NParams(), int(kCount));
  for (clap_id id = 0; id < kCount; ++id) {
    IParam* param = instance.plug.GetParam(int(id));
    EXPECT_EQ(param->IsGlobal(), kTable[id].global) << kTable[id].name;
    EXPECT_EQ(param->SerializedSize(), SavedBytes(kTable[id])) << kTable[id].name;
  }
}

TEST(QuillmoorPluginPresets, SixteenCapturedDefaultsWithDefaultCurrent) {
  Instance instance;
  QuillmoorPlugin& plug = instance.plug;
  ASSERT_EQ(plug.NPresets(), 16);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  const IPreset* first = plug.GetPreset(0);
  EXPECT_STREQ(first->mName.Get(), "Default");
  // The cursor counts the bytes written, while Size below also counts the room behind them. The 4
  // is the length field of the path.
  ASSERT_EQ(first->mChunk.GetCursor(), kPresetParamBytes + 4)
      << "the non-global values and an empty path";
  EXPECT_EQ(first->mChunk.Size(), kPresetParamBytes + 4 + kMaxResponsePathBytes)
      << "room for the longest path";
  for (int i = 0; i < 16; ++i) {
    const IPreset* preset = plug.GetPreset(i);
    SCOPED_TRACE("preset " + std::to_string(i));
    EXPECT_TRUE(preset->mInitialized);
    if (i > 0) {
      // Names count from one, so index 1 is "- 2 -".
      EXPECT_EQ(std::string(preset->mName.Get()), "- " + std::to_string(i + 1) + " -");
    }
    // Equal lengths have to be certain before memcmp, which reads the first preset's length from
    // both chunks.
    ASSERT_EQ(preset->mChunk.GetCursor(), first->mChunk.GetCursor());
    EXPECT_EQ(std::memcmp(preset->mChunk.GetData(), first->mChunk.GetData(),
                          size_t(first->mChunk.GetCursor())),
              0);
  }
}

TEST(QuillmoorPluginPresets, RecallLeavesTheGraphViewsAlone) {
  Instance instance;
  QuillmoorPlugin& plug = instance.plug;
  // The four views have consecutive ids and are on by default, so a recall that touched them would
  // switch them on again.
  for (int view = kGraphView; view < kGraphView + 4; ++view)
    Set(plug, view, 0.0);
  // Id 0 is band 1's switch. It goes off and TipoF12 goes on, both away from the defaults that
  // preset 5 holds, so an unchanged value shows a failed recall.
  Set(plug, 0, 0.0);
  Set(plug, kTipoF12, 1.0);
  ASSERT_TRUE(plug.LoadPreset(5));
  EXPECT_TRUE(On(plug, 0)) << "band 1's switch was not recalled";
  EXPECT_FALSE(On(plug, kTipoF12)) << "TipoF12 was not recalled";
  for (int view = kGraphView; view < kGraphView + 4; ++view)
    EXPECT_FALSE(On(plug, view)) << "recalling a preset changed graph view " << view;
}

TEST(QuillmoorPluginBands, TypeSwitchesOfTheOuterBands) {
  Instance instance;
  QuillmoorPlugin& plug = instance.plug;
  EXPECT_EQ(plug.GetBand(0).type, kPeaking) << "TipoF1 = 0";
  EXPECT_EQ(plug.GetBand(11).type, kHighShelf) << "TipoF12 = 0 is the high shelf";
  Set(plug, kTipoF1, 1.0);
  Set(plug, kTipoF12, 1.0);
  EXPECT_EQ(plug.GetBand(0).type, kLowShelf) << "TipoF1 = 1";
  EXPECT_EQ(plug.GetBand(11).type, kPeaking) << "TipoF12 = 1 is peaking";
  // Indexes 1 to 10 are bands 2 to 11, which have no type parameter and stay peaking with both
  // outer switches set.
  for (int band = 1; band < 11; ++band)
    EXPECT_EQ(plug.GetBand(band).type, kPeaking) << "band " << band + 1;
}

TEST(QuillmoorPluginBands, ReactionIgnoresIndexesOutsideTheTable) {
  Instance instance;
  // A copy, since a reference would follow any change and compare equal to itself.
  const BandFilter before = instance.plug.GetBand(0);
  // The index just below the table, the first one past it, and one far outside.
  for (const int idx : {-1, int(kCount), 1000})
    instance.plug.OnParamChange(idx);
  EXPECT_EQ(std::memcmp(&before, &instance.plug.GetBand(0), sizeof before), 0);
}

TEST(QuillmoorPluginBands, SampleRateRedesignsEveryBandAndKeepsItsSettings) {
  Instance instance;
  QuillmoorPlugin& plug = instance.plug;
  // The range is 48 dB wide from -24, so 0.75 gives -24 + 36 = 12. Parameter helpers count bands
  // from 1 and GetBand from 0, hence index 6 below.
  Set(plug, BandGain(7), 0.75); // +12 dB
  plug.SetSampleRate(96000.0);
  EXPECT_EQ(plug.GetSampleRate(), 96000.0);
  for (int band = 0; band < 12; ++band) {
    SCOPED_TRACE("band " + std::to_string(band + 1));
    // Designing a copy again must change nothing. If the band still held coefficients for the old
    // rate, the copy would come out different.
    BandFilter expected = plug.GetBand(band);
    EXPECT_EQ(expected.sampleRate, 96000.0);
    UpdateCoefficients(expected);
    EXPECT_EQ(std::memcmp(&expected, &plug.GetBand(band), sizeof expected), 0)
        << "coefficients not designed for the new rate";
  }
  EXPECT_EQ(plug.GetBand(6).gain, 12.0);
  EXPECT_EQ(plug.GetBand(6).frequency, 1352.78);
}

// The custom data alone: a chunk that holds the whole state and a longer path than ever fits.
TEST(QuillmoorPluginCustomData, LengthFieldLimits) {
  Instance instance;
  QuillmoorPlugin& plug = instance.plug;
  struct Case {
    // What the length field claims; pathBytes is how many bytes really follow it.
    int32_t length;
    int pathBytes;
    bool accepted;
  };
  const int longest = kMaxResponsePathBytes;
  // The second case has all its bytes and fails on the limit alone; the last is within the limit
  // but runs one byte past the end.
  const Case cases[] = {{longest, longest, true},
                        {longest + 1, longest + 1, false},
                        {-1, 8, false},
                        {INT32_MAX, 8, false},
                        {8, 7, false}};
  for (const Case& c : cases) {
    // Room for the path an earlier case loaded; then exactly the case's bytes count.
    StateChunk chunk;
    ASSERT_TRUE(chunk.Resize(kStateParamBytes + 4 + longest));
    ASSERT_TRUE(plug.SerializeState(&chunk));
    ASSERT_TRUE(chunk.Resize(kStateParamBytes + 4 + c.pathBytes));
    // Steps back over the length that SerializeState wrote, so the case's length and path replace
    // it and the parameter values before it stay valid.
    chunk.SetCursor(kStateParamBytes);
    chunk.Put(&c.length);
    const std::string path(size_t(c.pathBytes), 'p');
    chunk.PutBytes(path.data(), c.pathBytes);
    // Success returns the position after the path, refusal -1. The sum is evaluated just for
    // accepted cases; with INT32_MAX it would overflow.
    EXPECT_EQ(plug.UnserializeState(&chunk, 0), c.accepted ? kStateParamBytes + 4 + c.length : -1)
        << "length " << c.length << " with " << c.pathBytes << " bytes";
  }
}

TEST(ResponsePath, RefusesPathsLongerThanTheStateHolds) {
  ResponsePath path;
  EXPECT_TRUE(path.Set("/a.csv"));
  // The limit counts path bytes without the terminating zero: exactly this many fit, and one more
  // is refused.
  const std::string longest(kMaxResponsePathBytes, 'p');
  EXPECT_TRUE(path.Set(longest.c_str()));
  EXPECT_EQ(path.GetLength(), kMaxResponsePathBytes);
  EXPECT_FALSE(path.Set((longest + "p").c_str()));
  EXPECT_EQ(path.Get(), longest) << "a refused path changed the one held";
  path.Clear();
  EXPECT_STREQ(path.Get(), "");
}

// The controls live from the host's GUI create to its destroy; the model, which the state saves,
// lives with the instance.
TEST(QuillmoorPluginEditor, BuiltWithTheHostsGuiAndGoneWithIt) {
  TestHost host;
  EditorHost editorHost(host);
  // Declared last so that it is destroyed first, while both host objects still exist.
  QuillmoorPlugin plug(host.Get());
  const clap_plugin* clap = plug.GetClapPlugin();
  ASSERT_TRUE(clap->init(clap));
  EXPECT_EQ(plug.GetGraphics(), nullptr) << "a headless instance built an editor";
  const auto* gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
  ASSERT_NE(gui, nullptr) << "the plug-in offers its editor before building it";
  const auto* state =
      static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  OutputStream saved;
  ASSERT_TRUE(state->save(clap, saved.Get()));
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE("GUI session " + std::to_string(session + 1));
    ASSERT_TRUE(gui->create(clap, CLAP_WINDOW_API_X11, false));
    EXPECT_NE(plug.GetGraphics(), nullptr);
    // Only the first session loads the path. The second finds it after a destroy and a new create,
    // which shows that it does not live in the controls.
    if (session == 0) {
      InputStream in(WithResponsePath(saved.bytes, size_t(kStateParamBytes), "/tmp/picked.csv"));
      ASSERT_TRUE(state->load(clap, in.Get()));
    }
    gui->destroy(clap);
    EXPECT_EQ(plug.GetGraphics(), nullptr) << "the controls outlived the host's GUI";
    // Held to the end of the loop body, so it is released before the next session creates the GUI.
    std::lock_guard<std::recursive_mutex> lock(plug.GetMutex());
    EXPECT_STREQ(plug.GetModel().responsePath.Get(), "/tmp/picked.csv");
  }
}

} // namespace
