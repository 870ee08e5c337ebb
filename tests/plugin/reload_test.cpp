// Changes that need the response file read again, automated from the audio thread: the plug-in
// asks the host for a main-thread callback instead of reading there, for every change that needs
// one, so that a request the host dropped never keeps the next one from being made.
#include "tests/plugin/PlugDriver.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

namespace {

using namespace ParamId;

TEST(QuillmoorPluginReload, EveryAutomatedReloadAsksForAMainThreadCallback) {
  PlugDriver driver;
  EXPECT_EQ(driver.host.requestCallbackCount, 0) << "the host was called during create";
  ASSERT_TRUE(driver.plugin.Ready(48000.0, 64));
  EXPECT_EQ(driver.host.requestCallbackCount, 0) << "init reads the response without asking";

  const Stereo silence = Impulse(64, 0.0);
  driver.Process(silence, {{kOut, 0.25}});
  EXPECT_EQ(driver.host.requestCallbackCount, 0) << "a change that reads no file asked";

  driver.Process(silence, {{kFreqResponse, 0.5}});
  EXPECT_EQ(driver.host.requestCallbackCount, 1) << "FR_file automated from process";
  driver.Process(silence, {{kSeparator, 1.0}, {kFreqResponse, 0.6}});
  EXPECT_EQ(driver.host.requestCallbackCount, 3)
      << "each change asks, also while a reload is pending";

  driver.plugin->on_main_thread(driver.plugin.Get());
  driver.Process(silence, {{kUnloadResponse, 0.0}});
  EXPECT_EQ(driver.host.requestCallbackCount, 3) << "the unload button's release reloaded";
  driver.Process(silence, {{kUnloadResponse, 1.0}});
  EXPECT_EQ(driver.host.requestCallbackCount, 4) << "unload automated from process";
  driver.plugin->on_main_thread(driver.plugin.Get());
  driver.Process(silence, {{kSeparator, 0.0}});
  EXPECT_EQ(driver.host.requestCallbackCount, 5) << "separator automated after the callback";
  driver.plugin->on_main_thread(driver.plugin.Get());
  driver.plugin->on_main_thread(driver.plugin.Get());
  EXPECT_EQ(driver.host.requestCallbackCount, 5) << "the callback itself asked for more";
}

} // namespace
