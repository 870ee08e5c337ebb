// Parameter changes both ways through the params flush: the host's values in (whatever their
// time), and the plug-in's gestures and values out, in order, each asking the host for a flush.
#include "tests/clap/SpyPlugin.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// One event the plug-in sent, reduced to what the tests compare. Received puts 0 in `value` for a
// gesture.
struct Sent {
  uint16_t type;
  clap_id param;
  double value; // value events only
};

// Turns the pushed events into a list in the order they were sent, and on the way checks what
// every one of them must have: the core event space and time 0. A value event must also address no
// single note, hence -1 for note id and key. These checks do not stop the test, so callers still
// assert the size of the list before indexing it.
std::vector<Sent> Received(const OutputEvents& pushed) {
  std::vector<Sent> sent;
  for (size_t i = 0; i < pushed.Count(); ++i) {
    const clap_event_header* h = pushed.At(i);
    EXPECT_EQ(h->space_id, CLAP_CORE_EVENT_SPACE_ID);
    EXPECT_EQ(h->time, 0u);
    if (const auto* v = pushed.As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE)) {
      EXPECT_EQ(h->size, sizeof(clap_event_param_value));
      EXPECT_EQ(v->note_id, -1);
      EXPECT_EQ(v->key, -1);
      sent.push_back({h->type, v->param_id, v->value});
    } else {
      EXPECT_EQ(h->size, sizeof(clap_event_param_gesture));
      // Whatever is not a value event is read as a gesture. The cast works because a CLAP event
      // begins with its header.
      sent.push_back({h->type, reinterpret_cast<const clap_event_param_gesture*>(h)->param_id, 0});
    }
  }
  return sent;
}

TEST(ClapParamEvents, EditorGestureReachesTheHostInOrderThroughFlush) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  const auto* params = f.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  ASSERT_NE(params, nullptr);
  // Four editor calls queue four events, and requests are not merged, so the host is asked four
  // times. Nothing may reach the DSP state until the flush.
  f.spy->BeginParamGesture(kSpyGain, true);
  f.spy->SetParamFromEditor(kSpyGain, 0.25);
  f.spy->SetParamFromEditor(kSpyGain, 0.75);
  f.spy->EndParamGesture(kSpyGain, true);
  EXPECT_EQ(f.host.requestFlushCount, 4) << "every queued event asks the host for a flush";
  EXPECT_EQ(f.spy->calls, Calls{}) << "the active instance's DSP state is the audio thread's";

  InputEvents none;
  OutputEvents pushed;
  params->flush(f.plugin, none.Get(), pushed.Get());
  EXPECT_EQ(f.spy->calls, (Calls{"OnParamChange(1)", "OnParamChange(1)"}))
      << "the flush applies each edit to the DSP state";
  const std::vector<Sent> sent = Received(pushed);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(sent[1].type, CLAP_EVENT_PARAM_VALUE);
  // The queue keeps the 0.25 edit as an event of its own but not its number: both value events
  // leave with 0.75, the value at the time of the flush.
  EXPECT_EQ(sent[1].value, 0.75) << "values carry what is present when they are sent";
  EXPECT_EQ(sent[2].type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(sent[2].value, 0.75);
  EXPECT_EQ(sent[3].type, CLAP_EVENT_PARAM_GESTURE_END);
  for (const Sent& s : sent)
    EXPECT_EQ(s.param, clap_id(kSpyGain));

  // A new list, so its count shows only what the second flush wrote.
  OutputEvents again;
  params->flush(f.plugin, none.Get(), again.Get());
  EXPECT_EQ(again.Count(), 0u) << "a written queue must be empty";
}

TEST(ClapParamEvents, QueuedEventsLeaveWithProcessWhenTheHostHasNoParams) {
  TestHostOptions options;
  options.offerParams = false;
  SpyFixture f(options);
  ASSERT_TRUE(f.Ready());
  f.spy->BeginParamGesture(kSpySwitch, true);
  f.spy->SetParamFromEditor(kSpySwitch, 1.0);
  f.spy->EndParamGesture(kSpySwitch, true);
  // Without the host's params extension there is nobody to ask for a flush. The three events wait
  // in the queue until the next process call carries them out.
  EXPECT_EQ(f.host.requestFlushCount, 0);
  AudioPort64 in(2, 16), out(2, 16);
  InputEvents events;
  OutputEvents pushed;
  clap_process process = MakeProcess(16, in, out, events, pushed);
  f.plugin->process(f.plugin, &process);
  const std::vector<Sent> sent = Received(pushed);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(sent[1].value, 1.0);
}

TEST(ClapParamEvents, FlushAppliesHostValuesWhateverTheirTimeAndSendsNothingBack) {
  SpyFixture f;
  ASSERT_TRUE(f.Ready());
  const auto* params = f.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  InputEvents events;
  // A flush has no block, so a time of 100000 is no reason to drop or delay the value.
  events.Add(ParamValueEvent(100000, kSpyFreq, 0.5));
  events.Add(ParamValueEvent(0, kSpySwitch, 1.0));
  clap_event_param_value foreign = ParamValueEvent(0, kSpyGain, 1.0);
  // Same type and a valid id, but not from the core event space, so its number must not be read as
  // a parameter change. If it were, OnParamChange(1) would appear in the calls below.
  foreign.header.space_id = 3;
  events.Add(foreign);
  events.Add(ParamValueEvent(0, 99, 1.0));
  OutputEvents pushed;
  params->flush(f.plugin, events.Get(), pushed.Get());
  // Calls follow the order of the list, not the times: the event at 100000 comes first. The
  // foreign event and the unknown id 99 leave no trace.
  EXPECT_EQ(f.spy->calls, (Calls{"OnParamChange(2)", "OnParamChange(0)"}));
  EXPECT_EQ(pushed.Count(), 0u) << "changes from the host are not echoed";
  EXPECT_DOUBLE_EQ(f.spy->Param(kSpyFreq)->GetNormalized(), 0.5);
  // A null input list must be accepted. The call passes by returning.
  params->flush(f.plugin, nullptr, pushed.Get());
}

} // namespace
