// The parameter table as a host sees it through "clap.params": names, ranges, defaults, texts.
#include "tests/plugin/PlugDriver.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Compares the parameters a host is shown with texts written out here, so a changed range, default
// or number format fails even if the plug-in is consistent with itself. The first test walks the
// ids and checks the name, the stepped flag and the texts at 0, at 1 and at the initial value
// against ExpectedTexts. The second checks the curve behind frequency and Q by formula and by
// round trips. Both need Init before they use the parameter extension.
const char* const kDefaultFreqTexts[12] = {
    "20.00 Hz",   "72.65 Hz",   "144.39 Hz",  "263.30 Hz",  "462.13 Hz",   "794.98 Hz",
    "1352.78 Hz", "2289.41 Hz", "3866.88 Hz", "6534.13 Hz", "11065.50 Hz", "18805.90 Hz"};

// What value_to_text shows at the two ends of the range and at the default value.
struct Texts {
  bool stepped;
  const char* atMin;
  const char* atMax;
  const char* atDefault;
};

Texts ExpectedTexts(clap_id id) {
  using namespace ParamId;
  // Relies on these switches having the lowest ids. A parameter of another kind inserted below
  // kTypeBand1 would be expected to read OFF and ON.
  if (id < kTypeBand1) // band switches and graph views
    return {true, "OFF", "ON", "ON"};
  // Bands count from 1 and the table from 0: band 12 takes entry 11, 18805.90 Hz.
  for (int band = 1; band <= kNumBands; ++band) {
    if (id == BandFreq(band))
      return {false, "20.00 Hz", "20000.00 Hz", kDefaultFreqTexts[band - 1]};
    if (id == BandGain(band))
      return {false, "-24.0 dB", "+24.0 dB", "0.0 dB"};
    if (id == BandQ(band))
      return {false, "0.30", "12.00", "0.71"};
  }
  switch (id) {
  case kTypeBand1:
    return {true, "Peak", "LowShelf", "Peak"};
  case kTypeBand12:
    return {true, "HighShelf", "Peak", "HighShelf"}; // 0 has always been the high shelf
  case kFreqResponse:
  case kUnloadResponse:
    return {false, "0.0", "1.0", "0.0"};
  case kSeparator:
    return {true, "comma", "tab", "comma"};
  case kTargetLevel:
    return {false, "0.0", "120.0", "0.0"};
  case kOut:
    return {false, "-12.0 dB", "+12.0 dB", "0.0 dB"};
  default: // bypass, splash screen
    return {true, "OFF", "ON", "OFF"};
  }
}

std::string Text(PlugDriver& driver, clap_id id, double value) {
  // Preset so that a failed call returns a readable mismatch and not an uninitialized buffer.
  char buffer[64] = "(none)";
  EXPECT_TRUE(
      driver.plugin.Params()->value_to_text(driver.plugin.Get(), id, value, buffer, sizeof buffer));
  return buffer;
}

double Value(PlugDriver& driver, clap_id id) {
  // Outside the normalized range 0 to 1, so a failed call cannot pass for a real value.
  double value = -1.0;
  EXPECT_TRUE(driver.plugin.Params()->get_value(driver.plugin.Get(), id, &value));
  return value;
}

TEST(QuillmoorPluginParams, TableMatchesNamesRangesDefaultsAndTexts) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const clap_plugin_params* params = driver.plugin.Params();
  ASSERT_EQ(params->count(driver.plugin.Get()), uint32_t(ParamId::kCount));
  for (clap_id id = 0; id < ParamId::kCount; ++id) {
    SCOPED_TRACE("parameter " + std::to_string(id));
    clap_param_info info;
    ASSERT_TRUE(params->get_info(driver.plugin.Get(), id, &info));
    EXPECT_STREQ(info.name, ParamId::kTable[id].name);
    const Texts expected = ExpectedTexts(id);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
    EXPECT_EQ(Text(driver, id, 0.0), expected.atMin) << "text at the range minimum";
    EXPECT_EQ(Text(driver, id, 1.0), expected.atMax) << "text at the range maximum";
    // Nothing has been set on this instance, so its current value is the default.
    EXPECT_EQ(Text(driver, id, Value(driver, id)), expected.atDefault) << "text of the default";
  }
  clap_param_info info;
  EXPECT_FALSE(params->get_info(driver.plugin.Get(), ParamId::kCount, &info));
}

TEST(QuillmoorPluginParams, FrequencyAndQUseTheirExponentialMappings) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const clap_id f1Freq = ParamId::BandFreq(1), f1Q = ParamId::BandQ(1);
  EXPECT_EQ(Value(driver, f1Freq), 0.0) << "band 1's default frequency is the range minimum";

  const double shape = 5.151756855987454;
  // The linear position of Q 0.71 is 0.41 / 11.7, about 0.035. The exponential scale puts it near
  // 0.378, far more than the 0.05 asked for below.
  const double x = (0.71 - 0.3) / (12.0 - 0.3);
  const double expectedQ = std::log(x * (std::exp(shape) - 1.0) + 1.0) / shape;
  EXPECT_NEAR(Value(driver, f1Q), expectedQ, 1e-12) << "Q 0.71 is not on the exponential scale";
  EXPECT_GT(std::fabs(Value(driver, f1Q) - x), 0.05) << "Q maps linearly";

  struct Case {
    clap_id id;
    const char* text;
  };
  // Written with exactly the decimals the plug-in shows, because the round trip compares the
  // strings character by character.
  const Case cases[] = {{f1Freq, "1000.00 Hz"}, {f1Freq, "55.50 Hz"}, {f1Freq, "19999.00 Hz"},
                        {f1Q, "2.50"},          {f1Q, "0.31"},        {f1Q, "11.99"}};
  for (const Case& c : cases) {
    const double value = driver.ValueOf(c.id, c.text);
    EXPECT_EQ(Text(driver, c.id, value), c.text) << "text -> value -> text round trip";
    driver.Flush({{c.id, value}});
    EXPECT_NEAR(Value(driver, c.id), value, 1e-12) << c.text << " did not survive being set";
  }
}

} // namespace
