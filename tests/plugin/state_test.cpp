// The saved state as a host stores it: every parameter in index order, then the response path as
// a 32-bit length and its bytes.
#include "tests/plugin/PlugDriver.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace ParamId;

// Treats the saved state as raw bytes: checks where values lie, which path lengths a load accepts,
// and what becomes of damaged numbers. StateWithPath makes the input by keeping the parameter part
// of a default state, this many bytes, and appending a length and a path of the test's choosing.
// At reads a value back from an offset given by StateOffset. Drivers are initialized before they
// save or load, and the audio test also activates its driver first.
const size_t kParamBytes = kStateParamBytes;

template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T value;
  // Copied, not cast: values are packed behind one-byte switches, so a double may start at an
  // unaligned offset.
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The parameter part of a default state followed by a length field and path bytes.
std::vector<uint8_t> StateWithPath(int32_t length, const std::string& path) {
  PlugDriver source;
  // EXPECT, since ASSERT returns without a value and so works only in functions returning void.
  EXPECT_TRUE(source.plugin.Init());
  std::vector<uint8_t> bytes = source.SaveState();
  // Cuts off the default state's own empty path, so that the length appended next is the only one.
  bytes.resize(kParamBytes);
  const uint8_t* field = reinterpret_cast<const uint8_t*>(&length);
  bytes.insert(bytes.end(), field, field + 4);
  bytes.insert(bytes.end(), path.begin(), path.end());
  return bytes;
}

TEST(QuillmoorPluginState, DefaultStateIsTheParametersThenAnEmptyPath) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const std::vector<uint8_t> bytes = driver.SaveState();
  ASSERT_EQ(bytes.size(), kParamBytes + 4);
  // Relies on the band switches and graph views having consecutive ids and one byte each.
  for (clap_id id = BandOn(1); id <= kTargetGraph; ++id)
    EXPECT_EQ(bytes[StateOffset(id)], 1) << kTable[id].name << " is on by default";
  EXPECT_EQ(bytes[StateOffset(kTypeBand1)], 0) << "TipoF1";
  EXPECT_EQ(bytes[StateOffset(kTypeBand12)], 0) << "TipoF12";
  EXPECT_EQ(At<double>(bytes, StateOffset(BandFreq(1))), 20.0) << "f1Freq, the first double";
  EXPECT_EQ(At<double>(bytes, StateOffset(BandQ(1))), 0.71) << "f1Q";
  EXPECT_EQ(At<double>(bytes, StateOffset(BandFreq(12))), 18805.9) << "f12Freq";
  EXPECT_EQ(bytes[StateOffset(kSeparator)], 0) << "separator after FR_file";
  EXPECT_EQ(bytes[StateOffset(kBypass)], 0) << "bypassEQ";
  EXPECT_EQ(bytes[StateOffset(kSplashScreen)], 0) << "splashScreen, the last parameter";
  // The last parameter takes one byte and ends exactly where the path's length field begins.
  EXPECT_EQ(StateOffset(kSplashScreen) + 1, kStateParamBytes);
  EXPECT_EQ(At<int32_t>(bytes, kParamBytes), 0) << "no response file: length 0, no bytes";
}

TEST(QuillmoorPluginState, SavedStateRestoresAnotherInstance) {
  PlugDriver source, target;
  ASSERT_TRUE(source.plugin.Init());
  ASSERT_TRUE(target.plugin.Init());
  // Each value differs from its default, so one that is not restored shows in the bytes. kEqGraph
  // is among them: a state brings back the graph views, which a preset recall leaves alone.
  source.Flush({{BandOn(6), 0.0},
                {kTypeBand12, 1.0},
                {BandGain(1), 0.75},
                {kOut, 0.25},
                {kBypass, 1.0},
                {kEqGraph, 0.0}});
  const std::vector<uint8_t> saved = source.SaveState();
  ASSERT_TRUE(target.LoadState(saved));
  EXPECT_EQ(target.SaveState(), saved) << "the loaded instance saves different bytes";
}

TEST(QuillmoorPluginState, LoadAcceptsOnlyPathLengthsThatFit) {
  struct Case {
    const char* what;
    // Written to the length field as it is, independent of how many bytes path holds.
    int32_t length;
    std::string path;
    bool loads;
  };
  const Case cases[] = {
      {"the path /a.csv", 6, "/a.csv", true},
      {"an empty path", 0, "", true},
      {"an embedded zero byte", 3, std::string("a\0b", 3), true},
      {"the longest path", 1024, std::string(1024, 'p'), true},
      {"a negative length", -1, "/a.csv", false},
      {"a length past the end", 6, "/a.", false},
      {"a length above 1024", 1025, std::string(1020, 'p'), false},
  };
  for (const Case& c : cases) {
    PlugDriver driver;
    ASSERT_TRUE(driver.plugin.Init());
    EXPECT_EQ(driver.LoadState(StateWithPath(c.length, c.path)), c.loads) << c.what;
  }
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  std::vector<uint8_t> noLength = StateWithPath(0, "");
  // Three of the length field's four bytes.
  noLength.resize(kParamBytes + 3);
  EXPECT_FALSE(driver.LoadState(noLength)) << "a length field cut short";
}

std::string TextOf(PlugDriver& driver, clap_id id) {
  double value = -1.0;
  char text[64] = "(none)";
  EXPECT_TRUE(driver.plugin.Params()->get_value(driver.plugin.Get(), id, &value));
  EXPECT_TRUE(
      driver.plugin.Params()->value_to_text(driver.plugin.Get(), id, value, text, sizeof text));
  return text;
}

// A project file may be damaged: whatever its doubles hold, what reaches the bands is in range
// and the audio stays finite.
TEST(QuillmoorPluginState, DamagedValuesNeverReachTheAudio) {
  struct Damage {
    clap_id id;
    double stored;
    const char* shown; // null: the state is refused and the value stays the default
  };
  // Two outcomes: a value that is not finite refuses the whole state, while a finite one out of
  // range loads and is clamped to the nearer end, such as Q 0.0 to 0.30.
  const Damage damages[] = {{BandGain(1), std::nan(""), nullptr},
                            {kOut, -HUGE_VAL, nullptr},
                            {BandQ(2), 0.0, "0.30"},
                            {BandFreq(3), 1e9, "20000.00 Hz"},
                            {kTargetLevel, 500.0, "120.0"}};
  for (const Damage& d : damages) {
    SCOPED_TRACE("parameter " + std::to_string(d.id) + " stored as " + std::to_string(d.stored));
    std::vector<uint8_t> bytes = StateWithPath(0, "");
    // Damages a single double and leaves the rest of the state at its defaults, so the outcome
    // belongs to this value.
    std::memcpy(bytes.data() + StateOffset(d.id), &d.stored, sizeof d.stored);
    PlugDriver driver;
    // Activated before the load, so the damaged state meets an instance that is ready to process.
    ASSERT_TRUE(driver.plugin.Ready(48000.0, 256));
    // Taken before the load, because a refused state has to leave this text as it was.
    const std::string before = TextOf(driver, d.id);
    EXPECT_EQ(driver.LoadState(bytes), d.shown != nullptr);
    EXPECT_EQ(TextOf(driver, d.id), d.shown ? d.shown : before);
    const Stereo out = driver.Process(Impulse(256));
    for (size_t i = 0; i < out.first.size(); ++i)
      ASSERT_TRUE(std::isfinite(out.first[i]) && std::isfinite(out.second[i])) << "frame " << i;
  }
}

} // namespace
