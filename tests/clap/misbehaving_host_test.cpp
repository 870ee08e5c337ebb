// A host that gets things wrong, driving the built plug-in through the raw C ABI. Every case must
// end in a safe answer: no crash, no assertion, finite audio, and a refusal where one is due.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A real parameter, so an event that is wrongly applied to it shows up in its value.
const clap_id kBand1Gain = ParamId::BandGain(1);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Null channels are skipped, so a case that nulls a pointer can still check the channels that
// remain. Reads only the first `frames` samples of each channel, and with zero frames it returns
// true.
bool AllFinite(AudioPort64& port, uint32_t channels, uint32_t frames) {
  for (uint32_t c = 0; c < channels; ++c)
    if (port.pointers[c])
      for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(port.Channel(c)[i]))
          return false;
  return true;
}

// Puts 1.0 at frames 0, 97, 194 and so on: a block of 300 gets four impulses per channel, a block
// of 64 gets one at frame 0. There is no null check here, so a test must fill a port before it
// nulls any of its pointers.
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
  // Compares exactly, not within a tolerance: before activation the output must be a copy, not a
  // processed signal that comes close. The impulses matter here, because silent output would
  // differ from the input at frame 0.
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
  // kCount is one past the last id, so it is the lowest id that must be unknown.
  events.Add(ParamValueEvent(0, ParamId::kCount, 0.5));
  events.Add(ParamValueEvent(0, CLAP_INVALID_ID, 0.5));
  // NaN compares false with both bounds, so clamping alone can let it through. It needs a check of
  // its own.
  events.Add(ParamValueEvent(0, kBand1Gain, kNaN));
  events.Add(ParamValueEvent(0, ParamId::BandQ(1), -std::numeric_limits<double>::infinity()));
  // The one event here that may change the band's gain. The other events for this id carry NaN or
  // 0.0, so if any of them were applied after it, the value read back below would no longer be
  // 1.0.
  events.Add(ParamValueEvent(1, kBand1Gain, 7.0)); // clamped to 1
  clap_event_param_value lying = ParamValueEvent(2, kBand1Gain, 0.0);
  // The header claims 8 bytes, fewer than a CLAP event header itself takes, while the whole struct
  // is still handed over. A reader that goes by type alone would take the 0.0 as a value.
  lying.header.size = 8;
  events.AddBytes(&lying, sizeof lying);
  events.Add(NoteEvent(3, CLAP_EVENT_NOTE_ON, 300, 2.0));
  events.Add(ParamValueEvent(64, kBand1Gain, 0.0)); // past the block
  OutputEvents pushed;
  clap_process process = MakeProcess(64, in, out, events, pushed);
  EXPECT_EQ(plugin->process(plugin.Get(), &process), CLAP_PROCESS_CONTINUE);
  // Starts outside the 0 to 1 range, so an output that get_value left untouched cannot pass for an
  // answer.
  double gain = -1.0;
  ASSERT_TRUE(params->get_value(plugin.Get(), kBand1Gain, &gain));
  EXPECT_EQ(gain, 1.0) << "7.0 must be clamped; later bad events must not apply";
  EXPECT_TRUE(AllFinite(out, 2, 64));
  EXPECT_TRUE(host.Logged(CLAP_LOG_HOST_MISBEHAVING, "process"));

  // Both lists null: the call passes by returning. The flush after it sends NaN along the second
  // way values come in, since the block above covered only process.
  params->flush(plugin.Get(), nullptr, nullptr);
  InputEvents nanOnly;
  nanOnly.Add(ParamValueEvent(0, kBand1Gain, kNaN));
  params->flush(plugin.Get(), nanOnly.Get(), pushed.Get());
  ASSERT_TRUE(params->get_value(plugin.Get(), kBand1Gain, &gain));
  EXPECT_EQ(gain, 1.0) << "flush applied a NaN";
}

// All cases run on one instance, activated for at most 64 frames, so state damaged by one case can
// still show in a later one.
TEST(MisbehavingHost, AudioBuffersOfEveryWrongShapeAreSafe) {
  TestHost host;
  TestPlugin plugin(host);
  ASSERT_TRUE(plugin.Ready(44100.0, 64));
  struct Case {
    const char* name;
    uint32_t frames, inChannels, outChannels;
    // nullPointers keeps the ports but nulls one channel in each, while noInput and noOutput pass
    // no port at all.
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
    // One frame more than the block, so the zero-frame case still has a sample in each channel.
    AudioPort64 in(c.inChannels, c.frames + 1), out(c.outChannels, c.frames + 1);
    FillImpulses(in, c.inChannels, c.frames);
    // Different channels are nulled on each side: input 1 and output 0 stay valid. A check of the
    // first pointer alone would miss the null output. This must follow FillImpulses, which writes
    // to both input channels.
    if (c.nullPointers) {
      in.pointers[0] = nullptr;
      out.pointers[1] = nullptr;
    }
    InputEvents events;
    OutputEvents pushed;
    clap_process process = MakeProcess(c.frames, c.noInput ? nullptr : in.Buffer(),
                                       c.noOutput ? nullptr : out.Buffer(), events, pushed);
    EXPECT_TRUE(Processed(plugin->process(plugin.Get(), &process))) << c.name;
    EXPECT_TRUE(AllFinite(out, c.outChannels, c.frames)) << c.name;
  }
  // Zero-initialised, so ports, event lists and transport are null and the port counts are 0. Only
  // the frame count asks for work.
  clap_process nothing = {};
  nothing.frames_count = 64;
  EXPECT_TRUE(Processed(plugin->process(plugin.Get(), &nothing))) << "no ports, no event lists";
}

TEST(MisbehavingHost, CallsWithNullPointersAreRefused) {
  TestHost host;
  TestPlugin plugin(host);
  // Initialised but not activated, which is enough for the calls below.
  ASSERT_TRUE(plugin.Get() && plugin.Init());
  EXPECT_EQ(plugin->get_extension(plugin.Get(), nullptr), nullptr);
  EXPECT_EQ(plugin->process(plugin.Get(), nullptr), CLAP_PROCESS_ERROR);
  const auto* ports = plugin.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(ports, nullptr);
  EXPECT_FALSE(ports->get(plugin.Get(), 0, true, nullptr));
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
  // The unknown id gives the plug-in something to complain about while the host offers no log, so
  // reporting must cope with the missing extension.
  events.Add(ParamValueEvent(0, 999, 0.5));
  OutputEvents pushed;
  clap_process process = MakeProcess(128, in, out, events, pushed);
  EXPECT_TRUE(Processed(plugin->process(plugin.Get(), &process)));
  EXPECT_EQ(host.requestFlushCount, 0);
}

// The host's calls, for the table below.
enum class Call { kInit, kActivate, kActivateOther, kDeactivate, kStart, kStop, kProcess, kReset };

// The name serves twice: as a label in failure messages and as the text looked for in the
// plug-in's log line. It must therefore match what the plug-in logs. Both activate variants share
// one name because they are the same CLAP call.
const char* CallName(Call call) {
  switch (call) {
  case Call::kInit:
    return "init";
  case Call::kActivate:
  case Call::kActivateOther:
    return "activate";
  case Call::kDeactivate:
    return "deactivate";
  case Call::kStart:
    return "start_processing";
  case Call::kStop:
    return "stop_processing";
  case Call::kProcess:
    return "process";
  case Call::kReset:
    return "reset";
  }
  return "";
}

// The call's answer: true, or what process answered equals CLAP_PROCESS_CONTINUE; stop,
// deactivate and reset answer nothing and count as true. Output must stay finite.
bool Make(const clap_plugin* plugin, Call call) {
  switch (call) {
  case Call::kInit:
    return plugin->init(plugin);
  case Call::kActivate:
    // The usual settings, which the other activation differs from in both sample rate and maximum
    // block. A second kActivate thus repeats the settings and kActivateOther changes them.
    return plugin->activate(plugin, 48000.0, 1, 256);
  case Call::kActivateOther:
    return plugin->activate(plugin, 96000.0, 1, 512);
  case Call::kDeactivate:
    plugin->deactivate(plugin);
    return true;
  case Call::kStart:
    return plugin->start_processing(plugin);
  case Call::kStop:
    plugin->stop_processing(plugin);
    return true;
  case Call::kProcess: {
    // 256 frames is exactly the maximum that kActivate sets, so the block is never oversized after
    // it.
    AudioPort64 in(2, 256), out(2, 256);
    FillImpulses(in, 2, 256);
    InputEvents events;
    OutputEvents pushed;
    clap_process process = MakeProcess(256, in, out, events, pushed);
    // The output is examined only if the status was CONTINUE. Any other status already makes the
    // answer false.
    return plugin->process(plugin, &process) == CLAP_PROCESS_CONTINUE && AllFinite(out, 2, 256);
  }
  case Call::kReset:
    plugin->reset(plugin);
    return true;
  }
  // Not reached for any enumerator, as each case above returns.
  return false;
}

TEST(MisbehavingHost, CallsOutOfOrderGetASafeAnswerAndALogLine) {
  using C = Call;
  struct Case {
    const char* name;
    std::vector<Call> before; // in CLAP's order
    Call wrong;
    // What Make returns, not always what the plug-in returned: for stop, deactivate and reset it
    // can only be true, so those cases rest on the log line and on `after`.
    bool answer;
    // The calls that then bring the instance to processing, in CLAP's order: the state that the
    // wrong call must have left.
    std::vector<Call> after;
  } cases[] = {
      {"init twice", {C::kInit}, C::kInit, true, {C::kActivate, C::kStart}},
      {"activate twice, same settings", {C::kInit, C::kActivate}, C::kActivate, true, {C::kStart}},
      {"activate twice, other settings",
       {C::kInit, C::kActivate},
       C::kActivateOther,
       false,
       {C::kStart}},
      {"activate while processing",
       {C::kInit, C::kActivate, C::kStart},
       C::kActivateOther,
       false,
       {}},
      {"start_processing while inactive", {C::kInit}, C::kStart, false, {C::kActivate, C::kStart}},
      {"start_processing twice", {C::kInit, C::kActivate, C::kStart}, C::kStart, true, {}},
      {"stop_processing while not processing",
       {C::kInit, C::kActivate},
       C::kStop,
       true,
       {C::kStart}},
      {"deactivate while inactive", {C::kInit}, C::kDeactivate, true, {C::kActivate, C::kStart}},
      {"deactivate while processing",
       {C::kInit, C::kActivate, C::kStart},
       C::kDeactivate,
       true,
       {C::kActivate, C::kStart}},
      {"process before activate", {C::kInit}, C::kProcess, true, {C::kActivate, C::kStart}},
      {"process after deactivate",
       {C::kInit, C::kActivate, C::kStart, C::kStop, C::kDeactivate},
       C::kProcess,
       true,
       {C::kActivate, C::kStart}},
      {"process without start_processing",
       {C::kInit, C::kActivate},
       C::kProcess,
       true,
       {C::kStart}},
      {"reset while inactive", {C::kInit}, C::kReset, true, {C::kActivate, C::kStart}},
  };
  // A new host and instance for each case, since the wrong call and the steps around it change the
  // instance's state.
  for (const Case& c : cases) {
    TestHost host;
    TestPlugin plugin(host);
    ASSERT_NE(plugin.Get(), nullptr);
    for (Call call : c.before)
      ASSERT_TRUE(Make(plugin.Get(), call)) << c.name << ": " << CallName(call) << " refused";
    // Drops whatever the setup logged, so a line found below can only come from the wrong call.
    host.ClearLogs();
    EXPECT_EQ(Make(plugin.Get(), c.wrong), c.answer) << c.name;
    EXPECT_TRUE(host.Logged(CLAP_LOG_HOST_MISBEHAVING, CallName(c.wrong)))
        << c.name << ": no log line";
    // Cleared again so that the empty log expected below speaks for the `after` calls alone. The
    // plug-in's own complaints reveal its state: had "deactivate while processing" left the
    // instance active, the following activate would be a second one and would log a line.
    host.ClearLogs();
    for (Call call : c.after)
      EXPECT_TRUE(Make(plugin.Get(), call)) << c.name << ": then " << CallName(call) << " refused";
    EXPECT_TRUE(Make(plugin.Get(), Call::kProcess)) << c.name << ": then process";
    // The streamed message is evaluated only when the expectation fails, that is when there is at
    // least one log entry, so Logs()[0] is not read from an empty list.
    EXPECT_TRUE(host.Logs().empty())
        << c.name << ": the instance is not where the wrong call should have left it: "
        << host.Logs()[0].message;
    // Every case ends up processing, so these two calls bring the instance back to inactive, in
    // CLAP's order, before it goes out of scope.
    Make(plugin.Get(), Call::kStop);
    Make(plugin.Get(), Call::kDeactivate);
  }
}

TEST(MisbehavingHost, DestroyWhileActiveOrProcessingCleansUp) {
  const clap_plugin_factory* factory = LoadClapFactory(QUILLMOOR_CLAP_PATH);
  ASSERT_NE(factory, nullptr);
  const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  // The first pass destroys an instance that is merely active, the second one that has also
  // started and processed a block.
  for (const bool processing : {false, true}) {
    TestHost host;
    // Created through the factory directly because the test calls destroy itself, at the wrong
    // moment. The host is declared first and outlives the instance, so its log can still be read
    // after destroy, when the plugin pointer is no longer valid.
    const clap_plugin* plugin = factory->create_plugin(factory, host.Get(), descriptor->id);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(Make(plugin, Call::kInit) && Make(plugin, Call::kActivate));
    if (processing) {
      ASSERT_TRUE(Make(plugin, Call::kStart) && Make(plugin, Call::kProcess));
    }
    plugin->destroy(plugin);
    EXPECT_TRUE(host.Logged(CLAP_LOG_HOST_MISBEHAVING, "destroy"))
        << (processing ? "processing" : "active");
  }
}

} // namespace
