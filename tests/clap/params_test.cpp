// "clap.params" of the built plug-in as a host uses it: parameter info, values, text both ways.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const clap_id kBand1On = ParamId::BandOn(1);     // boolean, on by default, texts OFF and ON
const clap_id kBand1Freq = ParamId::BandFreq(1); // 20 to 20000 Hz, exponential, 2 decimals
const clap_id kBand1Gain = ParamId::BandGain(1); // -24 to 24 dB, 1 decimal
// One past the last id, so the lowest number that must be refused, both as an id and as an index.
const clap_id kUnknown = ParamId::kCount;

// An initialised but not activated instance with its params extension. The constructor fetches the
// extension only if init succeeded, and `ok` is true only if both worked, so a test must assert
// `ok` before it uses `params` or the helpers.
struct ParamsFixture {
  ParamsFixture() : plugin(host) {
    ok = plugin.Get() && plugin.Init();
    params = ok ? plugin.Params() : nullptr;
    ok = ok && params;
  }
  // Sets a parameter the way a host does outside processing.
  void Set(clap_id id, double value) {
    // What the plug-in sends back in the flush is dropped.
    InputEvents events;
    events.Add(ParamValueEvent(0, id, value));
    OutputEvents pushed;
    params->flush(plugin.Get(), events.Get(), pushed.Get());
  }
  double Get(clap_id id) {
    // -1 lies outside the 0 to 1 range, so a value that was never written stands out in the
    // comparison that follows.
    double value = -1.0;
    EXPECT_TRUE(params->get_value(plugin.Get(), id, &value)) << "get_value(" << id << ")";
    return value;
  }
  std::string Text(clap_id id, double value, uint32_t capacity = 64) {
    char buffer[64];
    // Filled with 'x' so that a missing terminator shows up as trailing x's in the result. strnlen
    // keeps the read inside the array even then. `capacity` must not exceed the 64 bytes of the
    // buffer.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(params->value_to_text(plugin.Get(), id, value, buffer, capacity));
    return std::string(buffer, strnlen(buffer, sizeof buffer));
  }
  double FromText(clap_id id, const char* text) {
    double value = -1.0;
    EXPECT_TRUE(params->text_to_value(plugin.Get(), id, text, &value)) << "\"" << text << "\"";
    return value;
  }

  // Declared before `plugin`, so it is constructed first and destroyed last: the instance is built
  // on this host and must not outlive it.
  TestHost host;
  TestPlugin plugin;
  const clap_plugin_params* params = nullptr;
  bool ok = false;
};

TEST(ClapParams, InfoDescribesEveryParameterAndRefusesUnknownIndexes) {
  ParamsFixture f;
  ASSERT_TRUE(f.ok);
  ASSERT_EQ(f.params->count(f.plugin.Get()), uint32_t(ParamId::kCount));
  for (uint32_t i = 0; i < ParamId::kCount; ++i) {
    clap_param_info info;
    ASSERT_TRUE(f.params->get_info(f.plugin.Get(), i, &info)) << "index " << i;
    EXPECT_EQ(info.id, i);
    EXPECT_NE(info.cookie, nullptr);
    EXPECT_NE(info.name[0], '\0') << "index " << i;
    EXPECT_STREQ(info.module, ParamId::kTable[i].module) << "index " << i;
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    EXPECT_NE(info.flags & CLAP_PARAM_REQUIRES_PROCESS, 0u);
  }
  clap_param_info info;
  EXPECT_FALSE(f.params->get_info(f.plugin.Get(), kUnknown, &info));
  // UINT32_MAX turns into -1 if the index is ever converted to int, which a check against the
  // upper bound alone would let pass.
  EXPECT_FALSE(f.params->get_info(f.plugin.Get(), UINT32_MAX, &info));
  EXPECT_FALSE(f.params->get_info(f.plugin.Get(), 0, nullptr));
  double value;
  EXPECT_FALSE(f.params->get_value(f.plugin.Get(), kUnknown, &value));
  EXPECT_FALSE(f.params->get_value(f.plugin.Get(), 0, nullptr));
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "params.get_info"));
}

// A host resets a parameter to default_value, and takes the info as fixed until a rescan.
TEST(ClapParams, DefaultValueIsTheConstructorsThroughEditsAndLoads) {
  ParamsFixture f;
  ASSERT_TRUE(f.ok);
  // Reads default_value afresh from the info on each call, so the same comparison can be repeated
  // after construction, edits and a load.
  auto defaults = [&] {
    std::vector<double> values(61);
    for (uint32_t i = 0; i < 61; ++i) {
      clap_param_info info;
      EXPECT_TRUE(f.params->get_info(f.plugin.Get(), i, &info)) << "index " << i;
      values[i] = info.default_value;
    }
    return values;
  };
  // A new instance holds its defaults, so its values are what the info must keep saying.
  std::vector<double> constructed(61);
  for (clap_id id = 0; id < 61; ++id)
    constructed[id] = f.Get(id);
  EXPECT_EQ(defaults(), constructed);
  EXPECT_EQ(constructed[kBand1On], 1.0) << "bands are on by default";
  EXPECT_DOUBLE_EQ(constructed[kBand1Gain], 0.5) << "0 dB of -24..24";

  // Sends each parameter to the end farther from its default, a distance of at least 0.5. A
  // default_value that followed the current value would then differ.
  for (clap_id id = 0; id < 61; ++id)
    f.Set(id, constructed[id] >= 0.5 ? 0.0 : 1.0);
  EXPECT_NE(f.Get(kBand1On), constructed[kBand1On]);
  EXPECT_EQ(defaults(), constructed) << "after editing every parameter";

  // A second instance supplies the state, so the loaded values differ both from the defaults and
  // from the edits made above.
  ParamsFixture other;
  ASSERT_TRUE(other.ok);
  other.Set(kBand1Gain, 0.75);
  other.Set(kBand1Freq, 0.25);
  OutputStream saved;
  ASSERT_TRUE(other.plugin.State()->save(other.plugin.Get(), saved.Get()));
  InputStream stream(saved.bytes);
  ASSERT_TRUE(f.plugin.State()->load(f.plugin.Get(), stream.Get()));
  // Shows that the load took effect. Without it, unchanged defaults would prove nothing.
  EXPECT_DOUBLE_EQ(f.Get(kBand1Freq), 0.25);
  EXPECT_EQ(defaults(), constructed) << "after a state load";
}

TEST(ClapParams, ValueToTextFormatsAndCutsToTheBuffer) {
  ParamsFixture f;
  ASSERT_TRUE(f.ok);
  // 27 / 48 = 0.5625, the position of +3 dB in the range -24 to 24.
  const double plus3dB = (3.0 + 24.0) / 48.0;
  struct Case {
    clap_id id;
    double value;
    // Counts the terminator: 4 leaves room for the three characters "+3." and 6 for the five of
    // "+3.0 ".
    uint32_t capacity;
    const char* text;
  } cases[] = {
      {kBand1Gain, plus3dB, 64, "+3.0 dB"},
      {kBand1Gain, plus3dB, 4, "+3."}, // the number cut, no label
      {kBand1Gain, plus3dB, 6, "+3.0 "},
      {kBand1Gain, 0.5, 64, "0.0 dB"},
      {kBand1Gain, 1.5, 64, "+24.0 dB"}, // clamped into 0..1
      {kBand1Gain, -2.0, 64, "-24.0 dB"},
      {kBand1On, 0.7, 64, "OFF"}, // truncated towards zero
      {kBand1On, 1.0, 64, "ON"},
      {kBand1Freq, 0.0, 64, "20.00 Hz"},
      {kBand1Freq, 1.0, 64, "20000.00 Hz"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.Text(c.id, c.value, c.capacity), c.text)
        << "id " << c.id << ", value " << c.value << ", capacity " << c.capacity;

  char buffer[8] = "keep";
  // Zero capacity still counts as success, whereas a null buffer with a capacity of 8 is refused
  // below.
  EXPECT_TRUE(f.params->value_to_text(f.plugin.Get(), kBand1Gain, 0.5, buffer, 0));
  EXPECT_STREQ(buffer, "keep") << "capacity 0 must not write";
  EXPECT_FALSE(f.params->value_to_text(f.plugin.Get(), kBand1Gain,
                                       std::numeric_limits<double>::quiet_NaN(), buffer, 8));
  EXPECT_FALSE(f.params->value_to_text(f.plugin.Get(), kUnknown, 0.5, buffer, 8));
  EXPECT_FALSE(f.params->value_to_text(f.plugin.Get(), kBand1Gain, 0.5, nullptr, 8));
}

TEST(ClapParams, TextToValueReadsWhatTheEditorAndValueToTextShow) {
  ParamsFixture f;
  ASSERT_TRUE(f.ok);
  struct Case {
    clap_id id;
    const char* text;
    double value;
  } cases[] = {
      {kBand1On, "ON", 1.0},           {kBand1On, "off", 0.0},
      {kBand1Gain, "-6", 0.375},       {kBand1Gain, "  12 dB", 0.75},
      {kBand1Gain, "99", 1.0},         {kBand1Gain, "+3 dB", 0.5625},
      {kBand1Gain, "+3.0 dB", 0.5625}, {kBand1Gain, "-3.5dB", 20.5 / 48.0},
      {kBand1Freq, "20000", 1.0},
  };
  // On the gain's linear scale "-6" gives 18 / 48 = 0.375, and "99" is cut to the maximum, 1.0.
  // The tolerance only allows for rounding in the last digits.
  for (const Case& c : cases)
    EXPECT_NEAR(f.FromText(c.id, c.text), c.value, 1e-12) << "\"" << c.text << "\"";
  // The frequency scale is exponential, so these checks go through text and back instead of
  // spelling out a normalised value.
  const double k1000Hz = f.FromText(kBand1Freq, "1000");
  EXPECT_EQ(f.Text(kBand1Freq, k1000Hz), "1000.00 Hz");
  // A "k" in either case multiplies by 1000, with or without the unit: "1.35 k" is 1350. Exponents
  // and surrounding spaces are read too.
  const struct {
    const char* text;
    const char* shown;
  } frequencies[] = {{"1k", "1000.00 Hz"},       {"1.35 k", "1350.00 Hz"},
                     {"1.35 kHz", "1350.00 Hz"}, {"500 Hz", "500.00 Hz"},
                     {"1.35K", "1350.00 Hz"},    {" 2.5e3 hz ", "2500.00 Hz"}};
  for (const auto& c : frequencies)
    EXPECT_EQ(f.Text(kBand1Freq, f.FromText(kBand1Freq, c.text)), c.shown) << c.text;

  // Every text value_to_text gives reads back as the value that gives the same text.
  for (clap_id id = 0; id < ParamId::kCount; ++id)
    for (double value : {0.0, 0.1, 0.5, 0.77, 1.0}) {
      const std::string shown = f.Text(id, value);
      // Compares texts, not values, because the text is rounded. A gain of 0.77 is 12.96 dB and
      // shows as "+13.0 dB"; that reads back as 37 / 48, about 0.7708, which shows the same text
      // again.
      EXPECT_EQ(f.Text(id, f.FromText(id, shown.c_str())), shown) << "id " << id;
    }

  // Anything else is no value: refused, and the output untouched.
  for (const char* text : {"abc", "", "  ", "5abc", "3 dBm", "1 kk", "0x10", "inf", "nan", "-nan",
                           "1e999", "3 Hz", "1,5", ".", "+", "k"}) {
    // A value no conversion can give, so any write to the output is noticed. Among the texts
    // refused, "3 Hz" has the unit of another parameter, "1e999" overflows a double and "5abc"
    // begins with a valid number, so reading only the start is not enough.
    double value = 42.0;
    EXPECT_FALSE(f.params->text_to_value(f.plugin.Get(), kBand1Gain, text, &value))
        << "\"" << text << "\"";
    EXPECT_EQ(value, 42.0);
  }
  double value;
  EXPECT_FALSE(f.params->text_to_value(f.plugin.Get(), kBand1Freq, "abc", &value));
  EXPECT_FALSE(f.params->text_to_value(f.plugin.Get(), kBand1Gain, nullptr, &value));
  EXPECT_FALSE(f.params->text_to_value(f.plugin.Get(), kBand1Gain, "1", nullptr));
  EXPECT_FALSE(f.params->text_to_value(f.plugin.Get(), 200, "1", &value));
}

TEST(ClapParams, TextToValueIgnoresTheHostsLocale) {
  ParamsFixture f;
  ASSERT_TRUE(f.ok);
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the string setlocale returns may be overwritten by the next call to
  // it.
  const std::string saved = previous ? previous : "C";
  // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
  const double value = f.FromText(kBand1Gain, "2.5");
  // The locale belongs to the whole process, so it is restored before the result is checked and
  // later tests do not inherit it. Under de_DE the decimal sign is a comma: a parser that followed
  // the locale would stop at the point and read 2, giving 26 / 48 instead of 26.5 / 48.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_DOUBLE_EQ(value, (2.5 + 24.0) / 48.0);
}

} // namespace
