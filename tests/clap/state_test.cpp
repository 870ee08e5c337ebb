// "clap.state" of the built plug-in: the saved bytes, round trips through streams that move one
// byte per call, and loads of truncated, oversized and malformed states.
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kParamBytes = ParamId::kStateParamBytes;
const int kLongestPath = 1024;
const int kCapacity = kParamBytes + 4 + kLongestPath; // parameters, path length, path
const clap_id kBand1On = ParamId::BandOn(1);
const clap_id kBand1Gain = ParamId::BandGain(1);
const clap_id kOutGain = ParamId::kOut;

// Brings a plug-in up to the point where its parameters and state can be used. A constructor
// cannot end a test, so each test has to assert ok before it calls anything else.
struct StateFixture {
  explicit StateFixture(TestHostOptions options = TestHostOptions())
      : host(std::move(options)), plugin(host) {
    // The order matters: init runs only on a plug-in that was created, and the extensions are
    // fetched only once init has succeeded. A failure at any step leaves ok false.
    ok = plugin.Get() && plugin.Init() && plugin.Params() && plugin.State();
  }
  // Goes through the parameter flush rather than a process call, so it works on an instance that
  // was never activated.
  void Set(clap_id id, double value) {
    InputEvents events;
    events.Add(ParamValueEvent(0, id, value));
    OutputEvents pushed;
    plugin.Params()->flush(plugin.Get(), events.Get(), pushed.Get());
  }
  // Relies on the ids running from 0 to kCount - 1 without gaps, since the id doubles as the index
  // into the result.
  std::vector<double> Values() {
    std::vector<double> values(ParamId::kCount);
    for (clap_id id = 0; id < ParamId::kCount; ++id)
      plugin.Params()->get_value(plugin.Get(), id, &values[id]);
    return values;
  }
  std::vector<uint8_t> Save(StreamLimits limits = StreamLimits()) {
    OutputStream stream(limits);
    EXPECT_TRUE(plugin.State()->save(plugin.Get(), stream.Get())) << "save failed";
    return stream.bytes;
  }
  bool Load(std::vector<uint8_t> bytes, StreamLimits limits = StreamLimits()) {
    InputStream stream(std::move(bytes), limits);
    return plugin.State()->load(plugin.Get(), stream.Get());
  }

  // Declared before the plug-in because that is constructed from it; members are destroyed in
  // reverse, so the host also outlives the plug-in.
  TestHost host;
  TestPlugin plugin;
  bool ok = false;
};

// A state as this plug-in writes it, with the parameter part of `from` and the given path.
std::vector<uint8_t> WithPath(std::vector<uint8_t> state, int32_t length, const std::string& path) {
  // Drops the old length and path, keeping the parameters. The new length is independent of the
  // path's real size so that a test can make it lie: 40 with "/short" promises 40 bytes and
  // delivers 6.
  state.resize(kParamBytes);
  const auto* l = reinterpret_cast<const uint8_t*>(&length);
  state.insert(state.end(), l, l + 4);
  state.insert(state.end(), path.begin(), path.end());
  return state;
}

TEST(ClapState, SaveWritesParametersThenThePath) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  const std::vector<uint8_t> state = f.Save();
  ASSERT_EQ(state.size(), size_t(kParamBytes + 4)) << "parameters and an empty path";
  // The state opens with the band switches, one byte each, ahead of the wider values.
  for (int band = 0; band < 12; ++band)
    EXPECT_EQ(state[band], 1) << "band " << band + 1 << " is on by default";
  // Four zero bytes are a length of 0 in either byte order.
  EXPECT_EQ(std::vector<uint8_t>(state.end() - 4, state.end()), std::vector<uint8_t>(4, 0));
}

TEST(ClapState, RoundTripsThroughStreamsOfOneBytePerCall) {
  StateFixture a, b;
  ASSERT_TRUE(a.ok && b.ok);
  a.Set(kBand1On, 0.0);
  // The three values differ from one another, so values landing in each other's places would show.
  a.Set(kBand1Gain, 0.8125);
  a.Set(kOutGain, 0.25);
  const std::vector<uint8_t> whole = a.Save();
  StreamLimits oneByte;
  oneByte.maxPerCall = 1;
  EXPECT_EQ(a.Save(oneByte), whole) << "a stream taking one byte per call must get every byte";

  InputStream stream(whole, oneByte);
  ASSERT_TRUE(b.plugin.State()->load(b.plugin.Get(), stream.Get()));
  // At one byte per call, reading everything takes at least as many calls as there are bytes. More
  // are allowed, since a loader may need another read to find the end.
  EXPECT_GE(stream.calls, int(whole.size())) << "load stopped before the stream ended";
  EXPECT_EQ(b.Values(), a.Values()) << "another instance must load what one saved";
  // Saving again from the second instance must give the same bytes, so the load neither lost nor
  // rounded anything.
  EXPECT_EQ(b.Save(), whole);
}

TEST(ClapState, EveryParameterComesBackExactlyInANewInstanceAfterTheFirstIsGone) {
  std::vector<uint8_t> state;
  std::vector<double> saved;
  {
    // The first instance is destroyed at the end of this scope, before the second exists, so the
    // values can only travel in the saved bytes.
    StateFixture first;
    ASSERT_TRUE(first.ok);
    // A fixed seed draws the same values on each run, so a failure can be repeated.
    std::mt19937 random(61);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (clap_id id = 0; id < ParamId::kCount; ++id)
      first.Set(id, unit(random));
    // The reference is what the plug-in holds after setting, not the number drawn: a switch, for
    // one, does not keep a value such as 0.37.
    saved = first.Values();
    state = first.Save();
  }
  StateFixture second;
  ASSERT_TRUE(second.ok);
  ASSERT_TRUE(second.Load(state));
  const std::vector<double> loaded = second.Values();
  for (clap_id id = 0; id < ParamId::kCount; ++id)
    EXPECT_EQ(loaded[id], saved[id]) << "parameter " << id << " did not come back exactly";
}

TEST(ClapState, SaveFailsOnStreamErrorsAndOnStreamsThatTakeNothing) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  StreamLimits limits[3];
  // The three streams fail at once, fail partway, and accept zero bytes without reporting an
  // error. The last makes no progress, so a save that simply tried again would never finish.
  limits[0].failAfter = 0;
  limits[1].failAfter = 100;
  limits[2].maxPerCall = 0;
  for (const StreamLimits& l : limits) {
    OutputStream stream(l);
    EXPECT_FALSE(f.plugin.State()->save(f.plugin.Get(), stream.Get()))
        << "failAfter " << l.failAfter << ", maxPerCall " << l.maxPerCall;
    EXPECT_LT(stream.calls, 1000) << "save kept calling a stream that takes nothing";
  }
  EXPECT_FALSE(f.plugin.State()->save(f.plugin.Get(), nullptr));
  // A stream struct may exist and still lack its write callback; that has to be a failed save, not
  // a call through null.
  const clap_ostream noWrite = {nullptr, nullptr};
  EXPECT_FALSE(f.plugin.State()->save(f.plugin.Get(), &noWrite));
}

TEST(ClapState, LoadFailsOnStreamErrorsWithoutTouchingParameters) {
  StateFixture source, f;
  ASSERT_TRUE(source.ok && f.ok);
  source.Set(kBand1Gain, 1.0);
  const std::vector<uint8_t> state = source.Save();
  const std::vector<double> before = f.Values();
  // The last case is the subtle one: all parameters have arrived and only the final byte of the
  // path length is missing, yet nothing may have been applied.
  for (int64_t failAfter : {0, 1, 100, kParamBytes + 3}) {
    StreamLimits limits;
    limits.failAfter = failAfter;
    // Seven bytes per call makes the reads end in the middle of 8-byte values.
    limits.maxPerCall = 7;
    EXPECT_FALSE(f.Load(state, limits)) << "error after " << failAfter << " bytes";
    EXPECT_EQ(f.Values(), before) << "error after " << failAfter << " bytes changed parameters";
  }
  EXPECT_FALSE(f.plugin.State()->load(f.plugin.Get(), nullptr));
  const clap_istream noRead = {nullptr, nullptr};
  EXPECT_FALSE(f.plugin.State()->load(f.plugin.Get(), &noRead));
}

TEST(ClapState, ARefusedStateLeavesEveryParameterAsItWas) {
  StateFixture source, f;
  ASSERT_TRUE(source.ok && f.ok);
  source.Set(kBand1On, 0.0);
  source.Set(kBand1Gain, 0.9);
  source.Set(kOutGain, 0.1);
  const std::vector<uint8_t> state = source.Save();
  // This differs from the 0.1 in the state, so a half-applied load shows up, and moving the
  // parameter first means that a reset to the starting values does too.
  f.Set(kOutGain, 0.7);
  const std::vector<double> before = f.Values();
  // Cut inside the last parameter and inside the path: the early values must not stay applied.
  for (size_t length : {size_t(kParamBytes - 1), state.size() - 2}) {
    // The saved path is empty, so the state is kParamBytes + 4 bytes long and the second cut
    // leaves two of the four length bytes.
    EXPECT_FALSE(f.Load(std::vector<uint8_t>(state.begin(), state.begin() + length)));
    EXPECT_EQ(f.Values(), before) << "a state cut at " << length << " bytes was half applied";
  }
}

TEST(ClapState, RefusesNonFiniteValuesAndBringsOthersIntoRange) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  const std::vector<uint8_t> state = f.Save();
  const size_t band1Gain = ParamId::StateOffset(kBand1Gain);
  const std::vector<double> before = f.Values();
  std::vector<uint8_t> damaged = state;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Copied bytewise because the value follows one-byte switches in the buffer and need not be
  // aligned for a double.
  std::memcpy(&damaged[band1Gain], &nan, 8);
  EXPECT_FALSE(f.Load(damaged)) << "a NaN gain was accepted";
  EXPECT_EQ(f.Values(), before);

  // Overwrites the NaN in the same place. A finite value outside the range is clamped and the load
  // succeeds, whereas the NaN had the whole state refused.
  const double far = 1000.0;
  std::memcpy(&damaged[band1Gain], &far, 8);
  EXPECT_TRUE(f.Load(damaged));
  double gain = 0.0;
  f.plugin.Params()->get_value(f.plugin.Get(), kBand1Gain, &gain);
  EXPECT_EQ(gain, 1.0) << "a gain far above the range must load as the range's top";
}

TEST(ClapState, RefusesEveryTruncation) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  const std::vector<uint8_t> state = WithPath(f.Save(), 5, "/a/b5");
  // Tries each length from empty to one byte short. The complete state is loaded last, which shows
  // that the cut alone caused the refusals.
  for (size_t length = 0; length < state.size(); ++length)
    EXPECT_FALSE(f.Load(std::vector<uint8_t>(state.begin(), state.begin() + length)))
        << "a state cut to " << length << " of " << state.size() << " bytes was accepted";
  EXPECT_TRUE(f.Load(state));
}

TEST(ClapState, RefusesBadPathLengthsAndOversizedStates) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  const std::vector<uint8_t> base = f.Save();
  // Each state breaks one rule. Length 1025 comes with all its bytes, so only the limit can refuse
  // it; length 6 with "/short/x" leaves two bytes over; the capacity case claims a legal 1024 but
  // carries 1025.
  struct Case {
    const char* name;
    std::vector<uint8_t> state;
    bool accepted;
  } cases[] = {
      {"length -1", WithPath(base, -1, ""), false},
      {"length 1025", WithPath(base, kLongestPath + 1, std::string(1025, 'p')), false},
      {"length past the end", WithPath(base, 40, "/short"), false},
      {"bytes after the path", WithPath(base, 6, "/short/x"), false},
      {"length 0 with bytes after it", WithPath(base, 0, "x"), false},
      {"length 1024", WithPath(base, kLongestPath, "/" + std::string(1023, 'p')), true},
      {"one byte past the capacity",
       WithPath(base, kLongestPath, std::string(kCapacity - kParamBytes - 4 + 1, 'p')), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.Load(c.state), c.accepted) << c.name;
}

TEST(ClapState, NeverReadsBytesLeftByAnEarlierLoad) {
  StateFixture f;
  ASSERT_TRUE(f.ok);
  // The shortened copy below still claims 100 path bytes but brings 50. Trusting the claim over
  // the number of bytes received would complete the path from the earlier load.
  const std::vector<uint8_t> longPath = WithPath(f.Save(), 100, "/" + std::string(99, 'q'));
  ASSERT_TRUE(f.Load(longPath));
  // The same state cut inside the path: the rest of the path is still in the plug-in's buffer.
  const std::vector<uint8_t> cut(longPath.begin(), longPath.begin() + kParamBytes + 4 + 50);
  EXPECT_FALSE(f.Load(cut)) << "the missing bytes were taken from the previous state";
}

// The host that loads a state reads the values again itself: the plug-in asks for no rescan,
// changed values or not, on the main thread or off it (where only the file read waits for the
// main thread). A rescan would make a host that opens a project mark it modified.
TEST(ClapState, LoadAsksForNoRescan) {
  StateFixture source;
  ASSERT_TRUE(source.ok);
  const std::vector<uint8_t> unchanged = source.Save();
  source.Set(kBand1Gain, 0.75);
  const std::vector<uint8_t> changed = source.Save();
  struct Case {
    const char* name;
    std::vector<uint8_t> state;
    bool loaded;
  } cases[] = {
      {"changed values", changed, true},
      {"the values the instance has", unchanged, true},
      {"only the path differs", WithPath(unchanged, 4, "/a/b"), true},
      {"refused, cut short", std::vector<uint8_t>(changed.begin(), changed.begin() + 100), false},
  };
  for (const Case& c : cases) {
    // A new instance per case starts the rescan count afresh, and makes the state saved before any
    // change match the values already held.
    StateFixture f;
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.Load(c.state), c.loaded) << c.name;
    EXPECT_EQ(f.host.rescanCount, 0) << c.name;
  }

  TestHostOptions offMain;
  offMain.offerThreadCheck = true;
  offMain.isMainThread = false;
  StateFixture f(offMain);
  ASSERT_TRUE(f.ok);
  // Taken before the load, since start-up may have asked for callbacks of its own.
  const int callbacks = f.host.requestCallbackCount;
  ASSERT_TRUE(f.Load(changed));
  EXPECT_GT(f.host.requestCallbackCount, callbacks) << "no main-thread callback for the file";
  // A load on the wrong thread is reported as the host's mistake but still carried out.
  EXPECT_TRUE(f.host.Logged(CLAP_LOG_HOST_MISBEHAVING, "state.load"));
  // The host now reports the main thread, so the deferred work can run as the host would run it;
  // that must not ask for a rescan either.
  f.host.options.isMainThread = true;
  f.plugin->on_main_thread(f.plugin.Get());
  EXPECT_EQ(f.host.rescanCount, 0);
  double gain = 0.0;
  f.plugin.Params()->get_value(f.plugin.Get(), kBand1Gain, &gain);
  EXPECT_EQ(gain, 0.75) << "the values a host reads after the load";
}

// A stream that delivers its bytes only after a pause, as a host reading a project from a slow
// disk or network might.
struct SlowStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  std::chrono::milliseconds pause;
  std::atomic<bool> reading{false};
  // The callback finds its object through this pointer, so a SlowStream has to stay where it was
  // built. The atomic member already rules out copying.
  clap_istream stream = {this, Read};

  // Main thread, from the plug-in's load.
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size) {
    auto* self = static_cast<SlowStream*>(stream->ctx);
    // The pause comes before the first bytes only. The flag is raised ahead of the sleep, so the
    // audio thread can tell that the read is under way, and it is never lowered.
    if (self->position == 0) {
      self->reading = true;
      std::this_thread::sleep_for(self->pause);
    }
    // Never more than what remains; once all bytes are out this gives 0, which a reader takes as
    // the end of the stream.
    const size_t n = std::min<size_t>(size, self->bytes.size() - self->position);
    std::memcpy(buffer, self->bytes.data() + self->position, n);
    self->position += n;
    return int64_t(n);
  }
};

TEST(ClapState, ASlowStreamDoesNotHoldUpTheAudioThread) {
  StateFixture source;
  ASSERT_TRUE(source.ok);
  source.Set(kBand1Gain, 0.25);
  StateFixture f;
  ASSERT_TRUE(f.ok && f.plugin.Activate(48000.0, 256) && f.plugin.StartProcessing());
  SlowStream slow{source.Save(), 0, std::chrono::milliseconds(1000)};

  std::atomic<bool> loading{true};
  std::atomic<int> blocksDuringRead{0};
  // Needs no atomic: only the audio thread touches it while running, and the test reads it after
  // the join.
  double longestBlockMs = 0.0;
  std::thread audio([&] {
    AudioPort64 in(2, 256), out(2, 256);
    InputEvents events;
    OutputEvents pushed;
    while (loading) {
      clap_process process = MakeProcess(256, in, out, events, pushed);
      const auto start = std::chrono::steady_clock::now();
      f.plugin->process(f.plugin.Get(), &process);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      longestBlockMs = std::max(longestBlockMs, took.count());
      if (slow.reading)
        ++blocksDuringRead;
      // With 2 ms between blocks, a one-second pause has room for several hundred, so the 20
      // demanded below leave a wide margin on a busy machine.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // The result is kept and checked only after the join. An assertion that returned here would
  // destroy a running thread object, which ends the whole program.
  const bool loaded = f.plugin.State()->load(f.plugin.Get(), &slow.stream);
  loading = false;
  audio.join();
  EXPECT_TRUE(loaded);
  // Held up, one block would take the whole pause; a loaded machine costs a few milliseconds.
  EXPECT_LT(longestBlockMs, 250.0) << "a process call waited for the stream";
  EXPECT_GT(blocksDuringRead, 20) << "the audio thread stood still while the stream was read";
  double gain = 0.0;
  f.plugin.Params()->get_value(f.plugin.Get(), kBand1Gain, &gain);
  EXPECT_EQ(gain, 0.25);
}

} // namespace
