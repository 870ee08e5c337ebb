// The process call as a host drives it: event order and the walk's end, what is skipped (notes and
// MIDI among it), both sample sizes, slices of oversized blocks, missing channels, and the events
// the plug-in sends back.
#include "tests/clap/SpyPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Calls = std::vector<std::string>;

// Owns everything a single process call points at, so the buffers and both event lists outlive the
// call. A test adds to events after construction and before Run, then reads out and pushed.
struct Block {
  // accept: how many pushes the host's output list takes (negative: all).
  explicit Block(uint32_t frames, int accept = -1)
      : frames(frames), in(2, frames), out(2, frames), pushed(accept) {
    // The two channels carry different ramps that never touch zero, so swapped channels, shifted
    // frames and silence all show up in a comparison. Frame 0 holds 0.25 and -0.5, frame 3 holds
    // 1.0 and -2.0.
    for (uint32_t i = 0; i < frames; ++i) {
      in.Channel(0)[i] = 0.25 * (i + 1);
      in.Channel(1)[i] = -0.5 * (i + 1);
    }
  }
  clap_process_status Run(const clap_plugin* plugin) {
    // The struct lives only for this call and is built anew each time, so it picks up whatever was
    // added to events since construction.
    const clap_process process = MakeProcess(frames, in, out, events, pushed);
    return plugin->process(plugin, &process);
  }
  uint32_t frames;
  AudioPort64 in, out;
  InputEvents events;
  OutputEvents pushed;
};

TEST(ClapProcess, EventsApplyInOrderFromTheirOwnFrames) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  AudioPort64 in(2, 8), out(2, 8);
  // Three events cut the 8 frames into pieces of 3, 4 and 1: frames 0 to 2, 3 to 6, and 7.
  const InputEvents events(std::vector<clap_event_param_value>{ParamValueEvent(0, kSpyGain, 0.25),
                                                               ParamValueEvent(3, kSpyGain, 0.75),
                                                               ParamValueEvent(7, kSpyFreq, 0.5)});
  OutputEvents pushed;
  const clap_process process = MakeProcess(8, in, out, events, pushed);
  EXPECT_EQ(f.plugin->process(f.plugin, &process), CLAP_PROCESS_CONTINUE);
  // The event at frame 0 comes before any audio, and no empty audio call may precede it. Each
  // later change must land between the frames before it and the frame it names.
  EXPECT_EQ(f.spy->calls,
            (Calls{"OnParamChange(1)", "ProcessDoubleReplacing(3)", "OnParamChange(1)",
                   "ProcessDoubleReplacing(4)", "OnParamChange(2)", "ProcessDoubleReplacing(1)"}));
  EXPECT_DOUBLE_EQ(f.spy->Param(kSpyGain)->GetNormalized(), 0.75) << "the later value must win";
}

TEST(ClapProcess, FirstEventPastTheBlockEndsTheWalk) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(8);
  block.events.Add(ParamValueEvent(2, kSpyGain, 0.75));
  block.events.Add(ParamValueEvent(10, kSpyFreq, 0.5));
  block.events.Add(ParamValueEvent(0, kSpySwitch, 1.0)); // out of order, after the end: ignored
  block.Run(f.plugin);
  // Time 10 lies outside the 8 frames, so the frequency change is not applied, and the 6 frames
  // left after the event at 2 still run as one piece.
  EXPECT_EQ(f.spy->calls,
            (Calls{"ProcessDoubleReplacing(2)", "OnParamChange(1)", "ProcessDoubleReplacing(6)"}));
  EXPECT_FALSE(static_cast<IBoolParam*>(f.spy->Param(kSpySwitch))->Bool());
}

TEST(ClapProcess, AnEventBeforeTheOneAheadOfItAppliesWhereTheAudioStands) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(8);
  block.events.Add(ParamValueEvent(5, kSpyGain, 0.75));
  block.events.Add(ParamValueEvent(2, kSpyFreq, 0.5)); // out of order
  block.Run(f.plugin);
  // Audio has already run up to frame 5 when the event for frame 2 turns up. It cannot go back, so
  // the change applies at 5 without an audio call in between, and the remaining 3 frames follow.
  EXPECT_EQ(f.spy->calls, (Calls{"ProcessDoubleReplacing(5)", "OnParamChange(1)",
                                 "OnParamChange(2)", "ProcessDoubleReplacing(3)"}));
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "event at 2 after one at 5"));
}

TEST(ClapProcess, SkipsForeignSpacesShortHeadersAndUnknownIds) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(16);
  // Type, id and value are all valid here, so nothing but the space id can be the reason for
  // skipping it.
  clap_event_param_value foreign = ParamValueEvent(0, kSpyGain, 1.0);
  foreign.header.space_id = 1;
  block.events.Add(foreign);
  clap_event_param_value shortHeader = ParamValueEvent(0, kSpyGain, 1.0);
  // The header takes 16 bytes, so the event claims 20: enough to read its type, too few to hold a
  // value. Only those 20 bytes go into the list, and the number returns in the log check below.
  shortHeader.header.size = sizeof(clap_event_header) + 4;
  block.events.AddBytes(&shortHeader, shortHeader.header.size);
  block.events.Add(ParamValueEvent(0, 200, 1.0));
  block.events.Add(ParamValueEvent(0, CLAP_INVALID_ID, 1.0));
  // A gesture is a well-formed core event that carries no value, so it must neither change the
  // parameter nor split the block.
  clap_event_param_gesture gesture = {{sizeof gesture, 0, 0, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0},
                                      kSpyGain};
  block.events.Add(gesture);
  const double before = f.spy->Param(kSpyGain)->GetNormalized();
  block.Run(f.plugin);
  // Every event sits at frame 0 and none is applied, so the call log holds the audio alone, in one
  // piece of 16 frames.
  EXPECT_EQ(f.spy->calls, Calls{"ProcessDoubleReplacing(16)"});
  EXPECT_EQ(f.spy->Param(kSpyGain)->GetNormalized(), before);
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "200"));
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "claims 20 bytes"));
}

TEST(ClapProcess, ParameterValuesAreClampedOrIgnored) {
  // Finite values outside the range go to the nearest end, so 1.5 becomes 1.0. NaN and infinity
  // are dropped instead, which leaves the 0.5 that a fresh instance holds; infinity is not taken
  // as "very large".
  struct Case {
    int param;
    double sent;
    bool applied;
    double normalized; // the parameter's value afterwards
  } cases[] = {
      {kSpyGain, 1.5, true, 1.0},
      {kSpyGain, -3.0, true, 0.0},
      {kSpyGain, std::numeric_limits<double>::quiet_NaN(), false, 0.5},
      {kSpyGain, std::numeric_limits<double>::infinity(), false, 0.5},
      {kSpySwitch, 0.7, true, 0.0}, // truncated towards zero: off
      {kSpySwitch, 1.0, true, 1.0},
      {kSpySwitch, 7.0, true, 1.0},
  };
  for (const Case& c : cases) {
    // A new instance for each case keeps a value set by one case from passing for the result of
    // the next.
    SpyFixture f;
    ASSERT_TRUE(f.Ready());
    Block block(4);
    block.events.Add(ParamValueEvent(0, clap_id(c.param), c.sent));
    block.Run(f.plugin);
    // An applied value gives two calls, the change and the audio; an ignored one gives the audio
    // alone. Switch value 0.7 counts as applied although the switch ends up off.
    EXPECT_EQ(f.spy->calls.size(), c.applied ? 2u : 1u) << "value " << c.sent;
    EXPECT_DOUBLE_EQ(f.spy->Param(c.param)->GetNormalized(), c.normalized) << "value " << c.sent;
  }
}

TEST(ClapProcess, IdDecidesWhenTheCookieDisagrees) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(4);
  // The cookie points at a real parameter, but not the one the id names. Following the cookie
  // would set the frequency and leave the gain alone.
  block.events.Add(ParamValueEvent(0, kSpyGain, 1.0, f.spy->Param(kSpyFreq)));
  // This address belongs to no parameter at all, so a plug-in that used the cookie unchecked would
  // treat an int as a parameter object.
  int junk = 0;
  block.events.Add(ParamValueEvent(0, kSpyFreq, 0.0, &junk));
  block.Run(f.plugin);
  EXPECT_EQ(f.spy->calls,
            (Calls{"OnParamChange(1)", "OnParamChange(2)", "ProcessDoubleReplacing(4)"}));
  EXPECT_DOUBLE_EQ(f.spy->Param(kSpyGain)->GetNormalized(), 1.0);
  EXPECT_DOUBLE_EQ(f.spy->Param(kSpyFreq)->GetNormalized(), 0.0);
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "cookie"));
}

// An effect without note ports: notes, MIDI and system-exclusive messages, well formed or not,
// change nothing and split nothing.
TEST(ClapProcess, NotesMidiAndSysExChangeNothing) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(32);
  // The events sit at different frames inside the block, so handling any of them as a split point
  // would break the single audio call expected below. Both a well-formed and a malformed example
  // of each kind are sent.
  block.events.Add(NoteEvent(1, CLAP_EVENT_NOTE_ON, 60, 0.0, 2));
  block.events.Add(NoteEvent(2, CLAP_EVENT_NOTE_OFF, 128, std::nan("")));
  block.events.Add(MidiEvent(6, 0xB0, 7, 100));
  // MIDI data bytes end at 127, so 200 is out of range.
  block.events.Add(MidiEvent(7, 0xB0, 200, 100));
  const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
  clap_event_midi_sysex sysEx = {{sizeof sysEx, 8, 0, CLAP_EVENT_MIDI_SYSEX, 0}, 0, bytes, 3};
  block.events.Add(sysEx);
  // Claims 5 bytes behind a null pointer, so any attempt to read the message would fault.
  clap_event_midi_sysex missing = {{sizeof missing, 9, 0, CLAP_EVENT_MIDI_SYSEX, 0}, 0, nullptr, 5};
  block.events.Add(missing);
  EXPECT_EQ(block.Run(f.plugin), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(f.spy->calls, Calls{"ProcessDoubleReplacing(32)"});
  for (uint32_t i = 0; i < 32; ++i)
    ASSERT_EQ(block.out.Channel(0)[i], block.in.Channel(0)[i]) << "frame " << i;
}

TEST(ClapProcess, SixtyFourBitPathWorksOnTheHostsOwnBuffers) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  Block block(64);
  EXPECT_EQ(block.Run(f.plugin), CLAP_PROCESS_CONTINUE);
  // These compare addresses, not samples: the audio code must be handed the host's own channels,
  // with no copy in between.
  EXPECT_EQ(f.spy->lastInputs[0], block.in.Channel(0));
  EXPECT_EQ(f.spy->lastOutputs[0], block.out.Channel(0));
  for (uint32_t i = 0; i < 64; ++i) {
    ASSERT_EQ(block.out.Channel(0)[i], block.in.Channel(0)[i]) << "frame " << i;
    ASSERT_EQ(block.out.Channel(1)[i], block.in.Channel(1)[i]) << "frame " << i;
  }
}

TEST(ClapProcess, ThirtyTwoBitPathConvertsEveryFrameBothWays) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  AudioPort32 in(2, 5), out(2, 5);
  // Most of these have no exact binary form, but a float widened to double and narrowed again
  // comes back bit for bit, so the checks below can demand equality without a tolerance.
  const float samples[5] = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f};
  for (int i = 0; i < 5; ++i) {
    in.Channel(0)[i] = samples[i];
    in.Channel(1)[i] = -samples[i];
  }
  InputEvents events;
  OutputEvents pushed;
  clap_process process = MakeProcess(5, in, out, events, pushed);
  EXPECT_EQ(f.plugin->process(f.plugin, &process), CLAP_PROCESS_CONTINUE);
  // The host supplies float channels only, so the 64-bit output that the spy saw has to come from
  // the plug-in's side.
  EXPECT_NE(f.spy->lastOutputs[0], nullptr);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out.Channel(0)[i], samples[i]) << "frame " << i;
    EXPECT_EQ(out.Channel(1)[i], -samples[i]) << "frame " << i;
  }
}

TEST(ClapProcess, OversizedBlocksRunInSlicesOfTheActivatedMaximum) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready(48000.0, 64));
  // With the event at 100, 160 frames run as 64 and 36, then the change, then 60. For 64 and 65
  // the event lies past the block, which leaves one slice of 64, or 64 and 1.
  for (const uint32_t frames : {160u, 64u, 65u}) {
    // The instance is shared by all three sizes, so the log must start empty for each.
    f.spy->calls.clear();
    Block block(frames);
    block.events.Add(ParamValueEvent(100, kSpyGain, 1.0));
    block.Run(f.plugin);
    // The event splits the block; each piece runs in slices of at most 64.
    Calls want;
    // Slicing starts afresh after a split: the piece after the event begins with a full slice if
    // it has the frames, rather than filling up the 36 left over before it.
    const auto slices = [&want](uint32_t frames) {
      for (uint32_t done = 0; done < frames; done += 64)
        want.push_back("ProcessDoubleReplacing(" + std::to_string(std::min(64u, frames - done)) +
                       ")");
    };
    slices(std::min(frames, 100u));
    if (frames > 100) {
      want.push_back("OnParamChange(1)");
      slices(frames - 100);
    }
    EXPECT_EQ(f.spy->calls, want) << frames << " frames";
    // The ramp differs at each frame, so a slice that started again at the head of the host's
    // buffer would be caught at frame 64.
    for (uint32_t i = 0; i < frames; ++i)
      ASSERT_EQ(block.out.Channel(1)[i], block.in.Channel(1)[i])
          << frames << " frames: frame " << i;
  }
  // The converted path is sliced as well, here into 64, 64 and 22 frames. Each sample equals its
  // own index, so a wrong offset shows which frame was taken instead.
  AudioPort32 in(2, 150), out(2, 150);
  for (int i = 0; i < 150; ++i)
    in.Channel(0)[i] = float(i);
  InputEvents events;
  OutputEvents pushed;
  clap_process process = MakeProcess(150, in, out, events, pushed);
  f.plugin->process(f.plugin, &process);
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(out.Channel(0)[i], float(i)) << "32-bit slices: frame " << i;
}

TEST(ClapProcess, MissingChannelsReadSilenceAndWriteNowhere) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready(48000.0, 32));
  struct Case {
    const char* name;
    uint32_t inChannels, outChannels;
    // The first two flags null a single channel pointer inside a port that exists; the last two
    // pass no port at all.
    bool nullInput1, nullOutput0, noInputPort, noOutputPort;
  } cases[] = {
      {"one channel each way", 1, 1, false, false, false, false},
      {"null channel pointers", 2, 2, true, true, false, false},
      {"no input port", 2, 2, false, false, true, false},
      {"no output port", 2, 2, false, false, false, true},
      {"no ports at all", 2, 2, false, false, true, true},
      {"zero channels", 0, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    AudioPort64 in(c.inChannels, 32), out(c.outChannels, 32);
    // Channel 0 is filled with 1.0 and channel 1 with 2.0, so the value in an output tells which
    // input fed it.
    for (uint32_t ch = 0; ch < c.inChannels; ++ch)
      for (int i = 0; i < 32; ++i)
        in.Channel(ch)[i] = 1.0 + ch;
    if (c.nullInput1)
      in.pointers[1] = nullptr;
    if (c.nullOutput0)
      out.pointers[0] = nullptr;
    InputEvents events;
    OutputEvents pushed;
    clap_process process = MakeProcess(32, c.noInputPort ? nullptr : in.Buffer(),
                                       c.noOutputPort ? nullptr : out.Buffer(), events, pushed);
    EXPECT_EQ(f.plugin->process(f.plugin, &process), CLAP_PROCESS_CONTINUE) << c.name;
    for (uint32_t ch = 0; ch < c.outChannels; ++ch) {
      if (!out.pointers[ch] || c.noOutputPort)
        continue;
      // An output carries signal only if its input port, channel and pointer all exist, and must
      // be silent otherwise. With null channel pointers, only output 1 is checked, and its input
      // is the null one, so 0.0 is expected.
      const bool fed = !c.noInputPort && ch < c.inChannels && in.pointers[ch];
      for (int i = 0; i < 32; ++i)
        ASSERT_EQ(out.Channel(ch)[i], fed ? 1.0 + ch : 0.0) << c.name << ": channel " << ch;
    }
  }
}

TEST(ClapProcess, ZeroFramesAppliesNothingAndRunsNoAudio) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  InputEvents events;
  // In a block of no frames even time 0 is past the end, so this event must not be applied.
  events.Add(ParamValueEvent(0, kSpyGain, 1.0));
  OutputEvents pushed;
  clap_process process = MakeProcess(0, nullptr, nullptr, events, pushed);
  EXPECT_EQ(f.plugin->process(f.plugin, &process), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(f.spy->calls.empty());
  // With no frames the event lists may be null too, whereas a null process struct in the last call
  // is an error.
  process.in_events = nullptr;
  process.out_events = nullptr;
  EXPECT_EQ(f.plugin->process(f.plugin, &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(f.plugin->process(f.plugin, nullptr), CLAP_PROCESS_ERROR);
}

TEST(ClapProcess, BeforeActivateAudioPassesThrough) {
  SpyFixture f;
  // Stops at init, so the host has not yet announced any maximum block size when audio arrives.
  ASSERT_TRUE(f.plugin->init(f.plugin));
  Block block(2000); // past the constructor's block size of 1024
  EXPECT_EQ(block.Run(f.plugin), CLAP_PROCESS_CONTINUE);
  for (uint32_t i = 0; i < 2000; ++i)
    ASSERT_EQ(block.out.Channel(0)[i], block.in.Channel(0)[i]) << "frame " << i;
}

TEST(ClapProcess, RefusedPushesAreDroppedAndTheQueueEmptied) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  // Two begins and two ends queue four events for the host before any block has run.
  for (const int paramIdx : {kSpySwitch, kSpyGain})
    f.spy->BeginParamGesture(paramIdx, true);
  for (const int paramIdx : {kSpySwitch, kSpyGain})
    f.spy->EndParamGesture(paramIdx, true);
  // The host takes 2 of the 4 pushes and refuses the other 2. The next block accepts everything,
  // so its count of 0 shows that refused events are not kept for another try.
  Block block(8, 2);
  block.Run(f.plugin);
  EXPECT_EQ(block.pushed.Count(), 2u);
  EXPECT_EQ(block.pushed.refused, 2);
  Block next(8);
  next.Run(f.plugin);
  EXPECT_EQ(next.pushed.Count(), 0u);
}

} // namespace
