// Instance lifecycle through the raw clap_plugin callbacks: init, activate and its reset rule,
// start and stop, main-thread callbacks, and what get_extension offers.
#include "tests/clap/SpyPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Calls = std::vector<std::string>;

// Runs before init, when CLAP does not yet let a plug-in ask the host for extensions; hence the
// count of zero.
TEST(ClapLifecycle, NewInstanceHasDefaultsAndCallsNothingOfTheHost) {
  SpyFixture f;
  EXPECT_EQ(f.spy->GetBlockSize(), 1024);
  // The flags tell a default from a value the host gave: the block size already reads 1024 here,
  // yet its flag is clear until an activate sets it.
  EXPECT_EQ(f.spy->GetFlags() & (kPlugSampleRateSet | kPlugBlockSizeSet), 0u);
  EXPECT_EQ(f.plugin->desc, f.spy->GetClapPlugin()->desc);
  EXPECT_EQ(f.plugin->plugin_data, f.spy);
  EXPECT_EQ(f.host.getExtensionCount, 0) << "the constructor called into the host";
}

TEST(ClapLifecycle, InitTellsThePluginAboutEveryParameterThenCallsTheHook) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  // The hook's entry lacks the "(locked)" suffix, so this also proves that init had released the
  // instance lock by then.
  EXPECT_EQ(f.spy->calls,
            (Calls{"OnParamChange(0)", "OnParamChange(1)", "OnParamChange(2)", "OnHostCallback"}));
}

// The rows build on each other, each compared with the settings the one before left. Row two
// repeats row one, so only Reset remains; row three changes the block size alone, row four the
// rate alone. Reordering them changes the expected calls.
TEST(ClapLifecycle, EveryActivateResetsAndOnlyChangesWhatChanged) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  struct Case {
    double rate;
    uint32_t maxFrames;
    Calls calls;
  } cases[] = {
      {48000.0, 512, {"SetSampleRate(48000)", "SetBlockSize(512)", "Reset"}},
      {48000.0, 512, {"Reset"}},
      {48000.0, 1024, {"SetBlockSize(1024)", "Reset"}},
      {96000.0, 1024, {"SetSampleRate(96000)", "Reset"}},
  };
  for (const Case& c : cases) {
    f.spy->calls.clear();
    EXPECT_TRUE(f.plugin->activate(f.plugin, c.rate, 1, c.maxFrames));
    EXPECT_EQ(f.spy->calls, c.calls) << "activate(" << c.rate << ", " << c.maxFrames << ")";
    // CLAP allows activate only on an inactive instance, so each row must end with this.
    f.plugin->deactivate(f.plugin);
  }
  EXPECT_EQ(f.spy->GetSampleRate(), 96000.0) << "deactivate must keep the rate";
  EXPECT_EQ(f.spy->GetBlockSize(), 1024);
  EXPECT_EQ(f.spy->GetFlags() & (kPlugSampleRateSet | kPlugBlockSizeSet),
            kPlugSampleRateSet | kPlugBlockSizeSet);
}

TEST(ClapLifecycle, ActivateRefusesImpossibleRatesAndBlocksAndChangesNothing) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  // Every ordered comparison with NaN is false, so a check that only rejects rates at or below
  // zero would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double rate;
    uint32_t maxFrames;
  } cases[] = {{0.0, 512},  {-48000.0, 512},      {nan, 512},
               {inf, 512},  {48000.0, 0},         {48000.0, IClapPlugin::kMaxBlockSize + 1},
               {-inf, 512}, {48000.0, UINT32_MAX}};
  // The block sizes probe both ends: zero, one above the limit, and UINT32_MAX, which becomes -1
  // when converted to a 32-bit int. Calls and logs are cleared per row so that an earlier refusal
  // cannot satisfy a later check.
  for (const Case& c : cases) {
    f.spy->calls.clear();
    f.host.ClearLogs();
    EXPECT_FALSE(f.plugin->activate(f.plugin, c.rate, 1, c.maxFrames))
        << "activate(" << c.rate << ", " << c.maxFrames << ") accepted";
    EXPECT_TRUE(f.spy->calls.empty()) << "a refused activate changed the instance";
    EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "activate"))
        << "refusal of activate(" << c.rate << ", " << c.maxFrames << ") not logged";
  }
  // After eight refusals the rate, block size and flags are still those of an instance that was
  // never activated.
  EXPECT_EQ(f.spy->GetSampleRate(), 44100.0);
  EXPECT_EQ(f.spy->GetBlockSize(), 1024);
  EXPECT_EQ(f.spy->GetFlags() & (kPlugSampleRateSet | kPlugBlockSizeSet), 0u);
  // The limit itself is accepted, which fixes the bound as inclusive, and the refusals have not
  // kept a valid activate from working.
  EXPECT_TRUE(f.plugin->activate(f.plugin, 44100.0, 1, IClapPlugin::kMaxBlockSize));
}

TEST(ClapLifecycle, StartAndStopProcessingChangeStateOnce) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  ASSERT_TRUE(f.plugin->activate(f.plugin, 48000.0, 1, 256));
  // Drops what init and activate recorded, so that the empty list below speaks for stop_processing
  // alone.
  f.spy->calls.clear();
  f.plugin->stop_processing(f.plugin);
  EXPECT_TRUE(f.spy->calls.empty()) << "stop without start must do nothing";
  EXPECT_TRUE(f.plugin->start_processing(f.plugin));
  EXPECT_TRUE(f.plugin->start_processing(f.plugin));
  // Two starts leave one entry: the second succeeds but does not run the hook again.
  EXPECT_EQ(f.spy->calls, Calls{"OnProcessingChanged(true)"});
  EXPECT_NE(f.spy->GetFlags() & kPlugProcessing, 0u);
  f.spy->calls.clear();
  f.plugin->stop_processing(f.plugin);
  f.plugin->stop_processing(f.plugin);
  // The first stop runs the hook and then Reset; the second finds processing already off and adds
  // nothing.
  EXPECT_EQ(f.spy->calls, (Calls{"OnProcessingChanged(false)", "Reset"}));
  EXPECT_EQ(f.spy->GetFlags() & kPlugProcessing, 0u);
  f.spy->calls.clear();
  // A direct reset reaches the plug-in even while processing is stopped, and does so once.
  f.plugin->reset(f.plugin);
  EXPECT_EQ(f.spy->calls, Calls{"Reset"});
}

TEST(ClapLifecycle, MainThreadCallbackRunsTheHookAsAskedFor) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  f.spy->calls.clear();
  // The request only raises the host's counter. The test then plays the host and calls
  // on_main_thread itself, which is what runs the hook.
  f.spy->RequestHostCallback();
  EXPECT_EQ(f.host.requestCallbackCount, 1);
  EXPECT_TRUE(f.spy->calls.empty()) << "the hook must wait for the host's main thread";
  f.plugin->on_main_thread(f.plugin);
  EXPECT_EQ(f.spy->calls, Calls{"OnHostCallback"});
}

TEST(ClapLifecycle, GetExtensionOffersExactlyTheBindingsExtensions) {
  struct Case {
    const char* id;
    bool offered;
  } cases[] = {
      {CLAP_EXT_PARAMS, true},      {CLAP_EXT_STATE, true},  {CLAP_EXT_AUDIO_PORTS, true},
      {CLAP_EXT_LATENCY, true},     {CLAP_EXT_RENDER, true}, {CLAP_EXT_NOTE_NAME, false},
      {CLAP_EXT_NOTE_PORTS, false}, {CLAP_EXT_GUI, false},   {"clap.params ", false},
      {"CLAP.PARAMS", false},       {CLAP_EXT_TAIL, true},   {"", false},
  };
  SpyFixture f;
  // Ids must match exactly: a trailing space or a change of case is enough to be refused. GUI is
  // refused here although the built plug-in offers it, so that extension depends on the plug-in
  // and not on the binding alone.
  for (const Case& c : cases)
    EXPECT_EQ(f.plugin->get_extension(f.plugin, c.id) != nullptr, c.offered) << c.id;
  EXPECT_EQ(f.plugin->get_extension(f.plugin, nullptr), nullptr);
}

TEST(ClapStateLoad, TellsThePluginAboutEveryParameterThenCallsTheHookUnlocked) {
  SpyFixture f;
  ASSERT_TRUE(f.plugin->init(f.plugin));
  const auto* state = f.Ext<clap_plugin_state>(CLAP_EXT_STATE);
  ASSERT_NE(state, nullptr);
  OutputStream saved;
  ASSERT_TRUE(state->save(f.plugin, saved.Get()));
  // One byte for the switch and eight for each of the two doubles: 1 + 2 * 8 = 17.
  ASSERT_EQ(saved.bytes.size(), 17u) << "one switch and two values";
  const Calls everything = {"OnParamChange(0)", "OnParamChange(1)", "OnParamChange(2)",
                            "OnHostCallback"};
  // Five bytes end inside a double, so the load must report failure. The plug-in is still told
  // about every parameter and the hook still runs, exactly as after a full load.
  for (const size_t length : {size_t(17), size_t(5)}) {
    f.spy->calls.clear();
    InputStream stream(std::vector<uint8_t>(saved.bytes.begin(), saved.bytes.begin() + length));
    EXPECT_EQ(state->load(f.plugin, stream.Get()), length == 17) << length << " bytes";
    // The last expected entry is the plain "OnHostCallback", recorded only if another thread could
    // take the lock, so a load that held it during the hook would fail here.
    EXPECT_EQ(f.spy->calls, everything) << "load of " << length << " bytes";
  }
}

} // namespace
