// A host that gets things wrong, driving the built plug-in through the raw C ABI. Every case must
// end in a safe answer: no crash, no assertion, finite audio, and a refusal where one is due.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const clap_id kBand1Gain = ParamId::BandGain(1);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool AllFinite(AudioPort64& port, uint32_t channels, uint32_t frames) {
  for (uint32_t c = 0; c < channels; ++c)
    if (port.pointers[c])
      for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(port.Channel(c)[i]))
          return false;
  return true;
}

void FillImpulses(AudioPort64& port, uint32_t channels, uint32_t frames) {
  for (uint32_t c = 0; c < channels; ++c)
    for (uint32_t i = 0; i < frames; i += 97)
      port.Channel(c)[i] = 1.0;
}

TEST(MisbehavingHost, ProcessBeforeActivatePassesAudioThrough) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  AudioPort64 in(2, 300), out(2, 300);
  FillImpulses(in, 2, 300);
  InputEvents events;
  OutputEvents pushed;
  clap_process process = MakeProcess(300, in, out, events, pushed);
  EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE);
  for (uint32_t i = 0; i < 300; ++i)
    ASSERT_EQ(out.Channel(1)[i], in.Channel(1)[i]) << "frame " << i;
}

TEST(MisbehavingHost, BadEventsAreIgnoredOrClamped) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(48000.0, 64));
  const clap_plugin_params* params = plugin.Params();
  AudioPort64 in(2, 64), out(2, 64);
  FillImpulses(in, 2, 64);
  InputEvents events;
  events.Add(ParamValueEvent(0, ParamId::kCount, 0.5));
  events.Add(ParamValueEvent(0, CLAP_INVALID_ID, 0.5));
  events.Add(ParamValueEvent(0, kBand1Gain, kNaN));
  events.Add(ParamValueEvent(0, ParamId::BandQ(1), -std::numeric_limits<double>::infinity()));
  events.Add(ParamValueEvent(1, kBand1Gain, 7.0)); // clamped to 1
  clap_event_param_value lying = ParamValueEvent(2, kBand1Gain, 0.0);
  lying.header.size = 8;
  events.AddBytes(&lying, sizeof lying);
  events.Add(NoteEvent(3, CLAP_EVENT_NOTE_ON, 300, 2.0));
  events.Add(ParamValueEvent(64, kBand1Gain, 0.0)); // past the block
  OutputEvents pushed;
  clap_process process = MakeProcess(64, in, out, events, pushed);
  EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE);
  double gain = -1.0;
  ASSERT_TRUE(params->get_value(plugin.Get(), kBand1Gain, &gain));
  EXPECT_EQ(gain, 1.0) << "7.0 must be clamped; later bad events must not apply";
  EXPECT_TRUE(AllFinite(out, 2, 64));
  EXPECT_TRUE(host.Logged(CLAP_LOG_HOST_MISBEHAVING, "process"));

  params->flush(plugin.Get(), nullptr, nullptr);
  InputEvents nanOnly;
  nanOnly.Add(ParamValueEvent(0, kBand1Gain, kNaN));
  params->flush(plugin.Get(), nanOnly.Get(), pushed.Get());
  ASSERT_TRUE(params->get_value(plugin.Get(), kBand1Gain, &gain));
  EXPECT_EQ(gain, 1.0) << "flush applied a NaN";
}

TEST(MisbehavingHost, AudioBuffersOfEveryWrongShapeAreSafe) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(44100.0, 64));
  struct Case {
    const char* name;
    uint32_t frames, inChannels, outChannels;
    bool nullPointers, noInput, noOutput;
  } cases[] = {
      {"block past the activated maximum", 1000, 2, 2, false, false, false},
      {"one channel each way", 64, 1, 1, false, false, false},
      {"null channel pointers", 64, 2, 2, true, false, false},
      {"no input port", 64, 2, 2, false, true, false},
      {"no output port", 64, 2, 2, false, false, true},
      {"zero frames", 0, 2, 2, false, false, false},
      {"oversized with one channel", 300, 1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    AudioPort64 in(c.inChannels, c.frames + 1), out(c.outChannels, c.frames + 1);
    FillImpulses(in, c.inChannels, c.frames);
    if (c.nullPointers) {
      in.pointers[0] = nullptr;
      out.pointers[1] = nullptr;
    }
    InputEvents events;
    OutputEvents pushed;
    clap_process process = MakeProcess(c.frames, c.noInput ? nullptr : in.Buffer(),
                                       c.noOutput ? nullptr : out.Buffer(), events, pushed);
    EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE) << c.name;
    EXPECT_TRUE(AllFinite(out, c.outChannels, c.frames)) << c.name;
  }
  clap_process nothing = {};
  nothing.frames_count = 64;
  EXPECT_EQ(plugin->process(plugin.Get(), &nothing), CLAP_PROCESS_CONTINUE)
      << "no ports, no event lists";
}

TEST(MisbehavingHost, CallsWithNullPointersAreRefused) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  EXPECT_EQ(plugin->get_extension(plugin.Get(), nullptr), nullptr);
  EXPECT_EQ(plugin->process(plugin.Get(), nullptr), CLAP_PROCESS_ERROR);
  const auto* ports = plugin.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(ports, nullptr);
  EXPECT_FALSE(ports->get(plugin.Get(), 0, true, nullptr));
  const auto* names = plugin.Ext<clap_plugin_note_name>(CLAP_EXT_NOTE_NAME);
  ASSERT_NE(names, nullptr);
  EXPECT_FALSE(names->get(plugin.Get(), 0, nullptr));
}

TEST(MisbehavingHost, HostWithoutExtensionsStillWorks) {
  TestHostOptions bare;
  bare.offerParams = false;
  bare.offerLog = false;
  TestHost host(bare);
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(48000.0, 128));
  AudioPort64 in(2, 128), out(2, 128);
  InputEvents events;
  events.Add(ParamValueEvent(0, 999, 0.5));
  OutputEvents pushed;
  clap_process process = MakeProcess(128, in, out, events, pushed);
  EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(host.requestFlushCount, 0);
}

} // namespace
