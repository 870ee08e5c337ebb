// The ids that tests and benchmarks use (tests/support/ParamIds.h) against the built plug-in.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include "product/ParamNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ParamId;

TEST(ParamIds, TableIsThePluginsNameByNameAndKindByKind) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  const clap_plugin_params* params = plugin.Params();
  ASSERT_NE(params, nullptr);
  ASSERT_EQ(params->count(plugin.Get()), uint32_t(kCount));
  // get_info takes an index, not an id. Passing the id as the index and expecting it back fixes
  // that both are the same number, which lets tests index kTable by id.
  for (clap_id id = 0; id < kCount; ++id) {
    clap_param_info info;
    ASSERT_TRUE(params->get_info(plugin.Get(), id, &info)) << "index " << id;
    EXPECT_EQ(info.id, id);
    EXPECT_STREQ(info.name, kTable[id].name) << "id " << id;
    EXPECT_STREQ(info.module, kTable[id].module) << kTable[id].name;
    // The stepped flag must be set exactly for the switches. The message is printed on a mismatch,
    // so it names the opposite of the table's kind: for a table entry of kSwitch, the plug-in's
    // parameter "is no switch".
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, kTable[id].kind == kSwitch)
        << kTable[id].name << " is " << (kTable[id].kind == kSwitch ? "no switch" : "a switch");
  }
}

TEST(ParamIds, NamedIdsPointAtTheirNames) {
  // Ties each named constant to the text of its table entry, so a constant that slipped by one
  // place fails even while the table itself is right.
  const struct {
    clap_id id;
    const char* name;
  } named[] = {{kEqGraph, "Show EQ Curve"},
               {kFrGraph, "Show Response"},
               {kFrEqGraph, "Show Response + EQ"},
               {kTargetGraph, "Show Target"},
               {kTypeBand1, "Band 1 Type"},
               {kTypeBand12, "Band 12 Type"},
               {kFreqResponse, "Response File"},
               {kSeparator, "Separator"},
               {kTargetLevel, "Target Level"},
               {kUnloadResponse, "Unload Response"},
               {kOut, "Output"},
               {kBypass, "Bypass"},
               {kSplashScreen, "Splash"}};
  for (const auto& n : named)
    EXPECT_STREQ(kTable[n.id].name, n.name) << "id " << n.id;
  for (int band = 1; band <= kNumBands; ++band) {
    const std::string k = "Band " + std::to_string(band);
    // One side is a std::string, so this compares text. Two plain char pointers need EXPECT_STREQ,
    // as above, because EXPECT_EQ would compare addresses.
    EXPECT_EQ(kTable[BandOn(band)].name, k + " On");
    EXPECT_EQ(kTable[BandFreq(band)].name, k + " Frequency");
    EXPECT_EQ(kTable[BandGain(band)].name, k + " Gain");
    EXPECT_EQ(kTable[BandQ(band)].name, k + " Q");
  }
}

// Command lines and scripts written for earlier versions name parameters by their old keys; the
// render tool reads both, from the one naming table.
TEST(ParamIds, EveryIdKeepsTheKeyItHadBefore) {
  // Filled in id order, so a key's position is its id and the order of the four blocks below
  // matters. With 12 bands they add 12, 6, 36 and 7 keys, 61 in all.
  std::vector<std::string> keys;
  for (int band = 1; band <= kNumBands; ++band)
    keys.push_back("f" + std::to_string(band) + "_btn");
  for (const char* key :
       {"EQ_grafico", "FR_grafico", "FRyEQ_grafico", "TARGET_grafico", "TipoF1", "TipoF12"})
    keys.push_back(key);
  // The band is the outer loop: f1Freq, f1Gain, f1Q, then f2Freq. Swapping the loops would give
  // nearly every band value the wrong id.
  for (int band = 1; band <= kNumBands; ++band)
    for (const char* value : {"Freq", "Gain", "Q"})
      keys.push_back("f" + std::to_string(band) + value);
  for (const char* key :
       {"FR_file", "separator", "targetResponses", "unloadFR", "out", "bypassEQ", "splashScreen"})
    keys.push_back(key);
  // Must stop the test on a mismatch, since the loop below indexes keys by every id up to kCount.
  ASSERT_EQ(keys.size(), size_t(kCount));
  for (clap_id id = 0; id < kCount; ++id) {
    ParamNaming naming;
    ASSERT_TRUE(NameParam(int(id), &naming));
    EXPECT_EQ(naming.key, keys[id]) << "id " << id;
    EXPECT_STREQ(naming.name, kTable[id].name) << "id " << id;
  }
  ParamNaming untouched{};
  // The two numbers just outside the valid range, one at each end.
  EXPECT_FALSE(NameParam(kCount, &untouched));
  EXPECT_FALSE(NameParam(-1, &untouched));
}
