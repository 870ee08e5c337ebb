// The small extensions of the built plug-in: audio ports, latency, render, note ports and names.
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

namespace {

// One body serves both directions, so input and output may differ only in their name; everything
// else is held to the same values.
TEST(ClapExtensions, AudioPortsAreOneStereoMainPortEachWay) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  const auto* ports = plugin.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(ports, nullptr);
  for (const bool isInput : {true, false}) {
    EXPECT_EQ(ports->count(plugin.Get(), isInput), 1u);
    clap_audio_port_info info;
    // Index 1 is one past the only port and must be refused. The info struct is uninitialised
    // until the call for index 0 fills it, so that call is an ASSERT.
    EXPECT_FALSE(ports->get(plugin.Get(), 1, isInput, &info));
    ASSERT_TRUE(ports->get(plugin.Get(), 0, isInput, &info));
    EXPECT_EQ(info.id, 0u);
    EXPECT_STREQ(info.name, isInput ? "Input" : "Output");
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    // The whole flag word is compared, so an extra flag fails as surely as a lost one.
    EXPECT_EQ(info.flags, uint32_t(CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS |
                                   CLAP_AUDIO_PORT_PREFERS_64BITS |
                                   CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE));
    // CLAP_INVALID_ID tells the host that no port pairs with this one for in-place processing.
    EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
  }
}

TEST(ClapExtensions, LatencyRenderAndNotes) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  const auto* latency = plugin.Ext<clap_plugin_latency>(CLAP_EXT_LATENCY);
  ASSERT_NE(latency, nullptr);
  EXPECT_EQ(latency->get(plugin.Get()), 0u);

  const auto* render = plugin.Ext<clap_plugin_render>(CLAP_EXT_RENDER);
  ASSERT_NE(render, nullptr);
  EXPECT_FALSE(render->has_hard_realtime_requirement(plugin.Get()));
  // Both defined modes, 1 and 0, are accepted; 2 and -1 lie just outside them on either side and
  // must be refused.
  EXPECT_TRUE(render->set(plugin.Get(), CLAP_RENDER_OFFLINE));
  EXPECT_TRUE(render->set(plugin.Get(), CLAP_RENDER_REALTIME));
  EXPECT_FALSE(render->set(plugin.Get(), 2));
  EXPECT_FALSE(render->set(plugin.Get(), -1));

  // A null answer is how CLAP says an extension is not offered.
  for (const char* id : {CLAP_EXT_NOTE_PORTS, CLAP_EXT_NOTE_NAME})
    EXPECT_EQ(plugin->get_extension(plugin.Get(), id), nullptr)
        << "the equaliser takes no notes: " << id;
  EXPECT_NE(plugin->get_extension(plugin.Get(), CLAP_EXT_GUI), nullptr)
      << "the plug-in has an editor, which the host's GUI create builds";
  EXPECT_NE(plugin->get_extension(plugin.Get(), CLAP_EXT_TIMER_SUPPORT), nullptr);
  EXPECT_NE(plugin->get_extension(plugin.Get(), CLAP_EXT_POSIX_FD_SUPPORT), nullptr);
}

} // namespace
