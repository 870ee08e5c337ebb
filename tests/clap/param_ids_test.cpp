// The ids that tests and benchmarks use (tests/support/ParamIds.h) against the built plug-in.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ParamId;

// Ties the table used by tests and benchmarks to the plug-in, so a parameter added, moved or
// renamed on one side alone fails here.
TEST(ParamIds, TableIsThePluginsNameByNameAndKindByKind) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  const clap_plugin_params* params = plugin.Params();
  ASSERT_NE(params, nullptr);
  // Stops the test on a mismatch, since the loop uses the same count for the plug-in and for the
  // table.
  ASSERT_EQ(params->count(plugin.Get()), uint32_t(kCount));
  for (clap_id id = 0; id < kCount; ++id) {
    clap_param_info info;
    // get_info takes an index, not an id. Passing the id and getting the same id back shows that
    // the two coincide throughout.
    ASSERT_TRUE(params->get_info(plugin.Get(), id, &info)) << "index " << id;
    EXPECT_EQ(info.id, id);
    EXPECT_STREQ(info.name, kTable[id].name) << "id " << id;
    // Compares two truth values, so a switch that is not stepped fails just as a stepped value
    // does. The message tells what the plug-in reports, which on failure is the opposite of the
    // table.
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, kTable[id].kind == kSwitch)
        << kTable[id].name << " is " << (kTable[id].kind == kSwitch ? "no switch" : "a switch");
  }
}

// Checks the constants against the table, whose names the test above compares with the plug-in;
// together they tie each listed constant to a real parameter.
TEST(ParamIds, NamedIdsPointAtTheirNames) {
  const struct {
    clap_id id;
    const char* name;
  } named[] = {{kEqGraph, "EQ_grafico"},
               {kFrGraph, "FR_grafico"},
               {kFrEqGraph, "FRyEQ_grafico"},
               {kTargetGraph, "TARGET_grafico"},
               {kTypeBand1, "TipoF1"},
               {kTypeBand12, "TipoF12"},
               {kFreqResponse, "FR_file"},
               {kSeparator, "separator"},
               {kTargetLevel, "targetResponses"},
               {kUnloadResponse, "unloadFR"},
               {kOut, "out"},
               {kBypass, "bypassEQ"},
               {kSplashScreen, "splashScreen"}};
  for (const auto& n : named)
    EXPECT_STREQ(kTable[n.id].name, n.name) << "id " << n.id;
  // Bands count from 1, not 0: BandQ(3) must land on the entry named f3Q.
  for (int band = 1; band <= kNumBands; ++band) {
    const std::string k = std::to_string(band);
    // The right side is a std::string, so EXPECT_EQ compares the text and not two pointers.
    EXPECT_EQ(kTable[BandOn(band)].name, "f" + k + "_btn");
    EXPECT_EQ(kTable[BandFreq(band)].name, "f" + k + "Freq");
    EXPECT_EQ(kTable[BandGain(band)].name, "f" + k + "Gain");
    EXPECT_EQ(kTable[BandQ(band)].name, "f" + k + "Q");
  }
}
