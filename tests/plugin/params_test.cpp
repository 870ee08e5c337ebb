// The parameter table as a host sees it through "clap.params": names, ranges, defaults, texts.
#include "tests/plugin/PlugDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const char* const kNames[61] = {"f1_btn",         "f2_btn",     "f3_btn",
                                "f4_btn",         "f5_btn",     "f6_btn",
                                "f7_btn",         "f8_btn",     "f9_btn",
                                "f10_btn",        "f11_btn",    "f12_btn",
                                "EQ_grafico",     "FR_grafico", "FRyEQ_grafico",
                                "TARGET_grafico", "TipoF1",     "TipoF12",
                                "f1Freq",         "f1Gain",     "f1Q",
                                "f2Freq",         "f2Gain",     "f2Q",
                                "f3Freq",         "f3Gain",     "f3Q",
                                "f4Freq",         "f4Gain",     "f4Q",
                                "f5Freq",         "f5Gain",     "f5Q",
                                "f6Freq",         "f6Gain",     "f6Q",
                                "f7Freq",         "f7Gain",     "f7Q",
                                "f8Freq",         "f8Gain",     "f8Q",
                                "f9Freq",         "f9Gain",     "f9Q",
                                "f10Freq",        "f10Gain",    "f10Q",
                                "f11Freq",        "f11Gain",    "f11Q",
                                "f12Freq",        "f12Gain",    "f12Q",
                                "FR_file",        "separator",  "targetResponses",
                                "unloadFR",       "out",        "bypassEQ",
                                "splashScreen"};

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

Texts ExpectedTexts(int index) {
  const Texts onOff = {true, "OFF", "ON", "ON"};
  if (index < 16)
    return onOff;
  if (index >= 18 && index < 54) {
    switch ((index - 18) % 3) {
    case 0:
      return {false, "20.00 Hz", "20000.00 Hz", kDefaultFreqTexts[(index - 18) / 3]};
    case 1:
      return {false, "-24.0 dB", "+24.0 dB", "0.0 dB"};
    default:
      return {false, "0.30", "12.00", "0.71"};
    }
  }
  switch (index) {
  case 16:
    return {true, "Peak", "LowShelf", "Peak"};
  case 17:
    return {true, "Peak", "HighShelf", "Peak"};
  case 54:
  case 57:
    return {false, "0.0", "1.0", "0.0"};
  case 55:
    return {true, "comma", "tab", "comma"};
  case 56:
    return {false, "0.0", "120.0", "0.0"};
  case 58:
    return {false, "-12.0 dB", "+12.0 dB", "0.0 dB"};
  default: // 59, 60
    return {true, "OFF", "ON", "OFF"};
  }
}

std::string Text(PlugDriver& driver, clap_id id, double value) {
  char buffer[64] = "(none)";
  EXPECT_TRUE(
      driver.plugin.Params()->value_to_text(driver.plugin.Get(), id, value, buffer, sizeof buffer));
  return buffer;
}

double Value(PlugDriver& driver, clap_id id) {
  double value = -1.0;
  EXPECT_TRUE(driver.plugin.Params()->get_value(driver.plugin.Get(), id, &value));
  return value;
}

TEST(PlugExampleParams, TableMatchesNamesRangesDefaultsAndTexts) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const clap_plugin_params* params = driver.plugin.Params();
  ASSERT_EQ(params->count(driver.plugin.Get()), 61u);
  for (clap_id id = 0; id < 61; ++id) {
    SCOPED_TRACE("parameter " + std::to_string(id));
    clap_param_info info;
    ASSERT_TRUE(params->get_info(driver.plugin.Get(), id, &info));
    EXPECT_STREQ(info.name, kNames[id]);
    const Texts expected = ExpectedTexts(int(id));
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
    EXPECT_EQ(Text(driver, id, 0.0), expected.atMin) << "text at the range minimum";
    EXPECT_EQ(Text(driver, id, 1.0), expected.atMax) << "text at the range maximum";
    EXPECT_EQ(Text(driver, id, Value(driver, id)), expected.atDefault) << "text of the default";
  }
  clap_param_info info;
  EXPECT_FALSE(params->get_info(driver.plugin.Get(), 61, &info));
}

TEST(PlugExampleParams, FrequencyAndQUseTheirExponentialMappings) {
  PlugDriver driver;
  ASSERT_TRUE(driver.plugin.Init());
  const clap_id f1Freq = 18, f1Q = 20;
  EXPECT_EQ(Value(driver, f1Freq), 0.0) << "band 1's default frequency is the range minimum";

  const double shape = 5.151756855987454;
  const double x = (0.71 - 0.3) / (12.0 - 0.3);
  const double expectedQ = std::log(x * (std::exp(shape) - 1.0) + 1.0) / shape;
  EXPECT_NEAR(Value(driver, f1Q), expectedQ, 1e-12) << "Q 0.71 is not on the exponential scale";
  EXPECT_GT(std::fabs(Value(driver, f1Q) - x), 0.05) << "Q maps linearly";

  struct Case {
    clap_id id;
    const char* text;
  };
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
