// The audio thread against the main thread. The audio processes 64-frame blocks with automation on
// every band while the main thread opens the editor in a window of the X server (Xvfb), rescales,
// draws and closes it, loads states and applies a correction file; each block is then held, bit for
// bit, against the plain loop with the changes at their times: the host's events at their frames,
// and each of the main thread's batches (a state, a correction's band plan) whole at the start of
// one block, in their order. And process() returns while every lock is held and the editor's work
// is stalled. Both run under ThreadSanitizer too.

#include "correction/Correction.h"
#include "dsp/BandCascade.h"
#include "dsp/BandTypes.h"
#include "graphics/IGraphics.h"
#include "plugin/QuillmoorPlugin.h"
#include "tests/support/ChooserPath.h"
#include "tests/support/EditorHost.h"
#include "tests/support/ParamIds.h"
#include "tests/support/ReadText.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "tests/window/XDriver.h"

namespace {

using namespace ParamId;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBlock = 64;
constexpr double kRate = 48000.0;
constexpr int kLoadX = 1440, kLoadY = 930;
const std::string kCorrection = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650 ParametricEQ.txt";

// Plain values by parameter id, as the DSP state takes them.
using Values = std::vector<double>;
// What one of the main thread's batches sets.
using Batch = std::vector<std::pair<int, double>>;

// The instance as a host holds it, with the editor's host services and its own clap_plugin.
struct Instance {
  TestHost host;
  EditorHost editorHost{host};
  QuillmoorPlugin plug{host.Get()};
  const clap_plugin* clap = plug.GetClapPlugin();
  const clap_plugin_gui* gui =
      static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
  const clap_plugin_state* state =
      static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));

  Instance() {
    editorHost.Serve(clap);
    clap->init(clap);
    clap->activate(clap, kRate, 1, kBlock);
  }
  ~Instance() { clap->deactivate(clap); }

  std::vector<uint8_t> Save() {
    OutputStream out;
    state->save(clap, out.Get());
    return out.bytes;
  }
  bool Load(const std::vector<uint8_t>& bytes) {
    InputStream in(bytes);
    return state->load(clap, in.Get());
  }
  Values PlainValues() {
    Values values(kCount);
    for (int i = 0; i < int(kCount); ++i)
      values[i] = plug.GetParam(i)->GetPlain();
    return values;
  }
};

bool DspParam(int id) {
  return id < int(kEqGraph) || id == int(kTypeBand1) || id == int(kTypeBand12) ||
         (id >= int(BandFreq(1)) && id < int(kFreqResponse)) || id == int(kOut) ||
         id == int(kBypass);
}

// States of random settings of every parameter the audio hears, with what each holds.
std::vector<std::pair<std::vector<uint8_t>, Batch>> RandomStates(int n) {
  Instance scratch;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::pair<std::vector<uint8_t>, Batch>> states;
  for (int s = 0; s < n; ++s) {
    for (int id = 0; id < int(kCount); ++id)
      if (DspParam(id) && id != int(kBypass))
        scratch.plug.SetParamFromEditor(id, unit(random));
    scratch.plug.SetParamFromEditor(kBypass, s % 4 == 3 ? 1.0 : 0.0);
    Batch batch;
    for (int id = 0; id < int(kCount); ++id)
      if (DspParam(id))
        batch.emplace_back(id, scratch.plug.GetParam(id)->GetPlain());
    states.emplace_back(scratch.Save(), batch);
  }
  return states;
}

// The correction's band plan as the plug-in applies it: every value through its parameter's
// normalised form, as the editor sets it.
Batch CorrectionBatch(QuillmoorPlugin& plug) {
  CorrectionSettings settings{kRate};
  settings.maxDeviationDb = 1e9;
  Correction correction;
  EXPECT_TRUE(CorrectionFromFile(
      ReadText(kCorrection), settings,
      BandLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}}, correction))
      << correction.error;
  const auto viaNormalized = [&](int id, double plain) {
    IParam* param = plug.GetParam(id);
    return std::make_pair(id, param->FromNormalized(param->ToNormalized(plain)));
  };
  Batch batch;
  for (int k = 0; k < ParamId::kNumBands; ++k) {
    const BandSetting& band = correction.plan.bands[k];
    batch.emplace_back(BandOn(k + 1), band.on ? 1.0 : 0.0);
    if (!band.on)
      continue;
    batch.push_back(viaNormalized(BandFreq(k + 1), band.frequency));
    batch.push_back(viaNormalized(BandGain(k + 1), band.gain));
    batch.push_back(viaNormalized(BandQ(k + 1), band.q));
    if (k == 0)
      batch.emplace_back(kTypeBand1, Band1SwitchFor(FilterType(band.kind)) ? 1.0 : 0.0);
    if (k == ParamId::kNumBands - 1)
      batch.emplace_back(kTypeBand12, Band12SwitchFor(FilterType(band.kind)) ? 1.0 : 0.0);
  }
  batch.push_back(viaNormalized(kOut, correction.plan.out));
  return batch;
}

// Block b's automation: every band's gain, each at a frame of its own.
std::vector<clap_event_param_value> Automation(uint32_t b) {
  std::mt19937 random(b);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<clap_event_param_value> events;
  for (int k = 0; k < ParamId::kNumBands; ++k)
    events.push_back(ParamValueEvent((7 * k + 3 * b) % kBlock, BandGain(k + 1), unit(random)));
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
  return events;
}

// The input of block b: noise, never silent, so that the plug-in never sleeps.
void Input(uint32_t b, double* left, double* right) {
  std::mt19937 random(1000003 + b);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  for (uint32_t i = 0; i < kBlock; ++i) {
    left[i] = noise(random);
    right[i] = noise(random);
  }
}

// The plain loop over bands designed from values, the block split at its events.
class Reference {
public:
  explicit Reference(Values values) : mValues(std::move(values)) {
    for (int k = 0; k < ParamId::kNumBands; ++k) {
      mBands[k].sampleRate = kRate;
      Design(k);
    }
  }

  void Set(int id, double plain) {
    mValues[size_t(id)] = plain;
    if (id >= int(BandFreq(1)) && id < int(kFreqResponse))
      Design((id - int(BandFreq(1))) / 3);
    if (id == int(kTypeBand1))
      Design(0);
    if (id == int(kTypeBand12))
      Design(ParamId::kNumBands - 1);
  }

  void Run(QuillmoorPlugin& plug, const std::vector<clap_event_param_value>& events, double** in,
           double** out) {
    uint32_t done = 0;
    for (size_t e = 0; e <= events.size(); ++e) {
      const uint32_t until = e < events.size() ? events[e].header.time : kBlock;
      if (until > done) {
        uint8_t on[ParamId::kNumBands];
        for (int k = 0; k < ParamId::kNumBands; ++k)
          on[k] = mValues[size_t(BandOn(k + 1))] != 0.0;
        double* pieceIn[2] = {in[0] + done, in[1] + done};
        double* pieceOut[2] = {out[0] + done, out[1] + done};
        ProcessCascadeReference(mBands, on, mValues[kBypass] != 0.0, mValues[kOut], pieceIn,
                                pieceOut, int(until - done));
        done = until;
      }
      if (e < events.size())
        Set(int(events[e].param_id),
            plug.GetParam(int(events[e].param_id))->FromNormalized(events[e].value));
    }
  }

private:
  void Design(int k) {
    BandFilter& band = mBands[k];
    band.frequency = mValues[size_t(BandFreq(k + 1))];
    band.gain = mValues[size_t(BandGain(k + 1))];
    band.Q = mValues[size_t(BandQ(k + 1))];
    if (k == 0)
      band.type = Band1Type(mValues[kTypeBand1] != 0.0);
    if (k == ParamId::kNumBands - 1)
      band.type = Band12Type(mValues[kTypeBand12] != 0.0);
    UpdateCoefficients(band);
  }

  Values mValues;
  BandFilter mBands[ParamId::kNumBands];
};

TEST(AudioThread, EveryBlockIsThePlainLoopWithTheChangesAtTheirTimes) {
  ChooserPath chooser;
  chooser.AddChooser("zenity", "exit 0", kCorrection.c_str());
  XDriver driver;
  ASSERT_TRUE(driver.Ready());
  clap_window parent;
  parent.api = CLAP_WINDOW_API_X11;
  parent.x11 = driver.MakeHostWindow(1600, 1054);
  const auto states = RandomStates(6);
  Instance e;
  const Values initial = e.PlainValues();
  const Batch correction = CorrectionBatch(e.plug);

  // The audio thread's record, allocated before it starts.
  constexpr uint32_t kMaxBlocks = 60000;
  std::vector<double> recorded(size_t(kMaxBlocks) * 2 * kBlock);
  std::atomic<bool> mainDone{false};
  std::atomic<uint32_t> blocks{0};
  std::thread audio([&] {
    e.clap->start_processing(e.clap);
    AudioPort64 in(2, kBlock), out(2, kBlock);
    uint32_t after = 0;
    for (uint32_t b = 0; b < kMaxBlocks && after < 200; ++b) {
      Input(b, in.Channel(0), in.Channel(1));
      InputEvents events(Automation(b));
      OutputEvents pushed;
      const clap_process process = MakeProcess(kBlock, in, out, events, pushed);
      e.clap->process(e.clap, &process);
      std::memcpy(&recorded[size_t(b) * 2 * kBlock], out.Channel(0), kBlock * sizeof(double));
      std::memcpy(&recorded[(size_t(b) * 2 + 1) * kBlock], out.Channel(1), kBlock * sizeof(double));
      blocks.store(b + 1);
      if (mainDone.load())
        ++after;
    }
    e.clap->stop_processing(e.clap);
  });

  // The main thread's batches, in its order; the editor's own work changes no value.
  std::vector<Batch> batches;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(e.gui->create(e.clap, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(e.gui->set_scale(e.clap, round % 2 ? 2.0 : 1.0));
    ASSERT_TRUE(e.gui->set_parent(e.clap, &parent));
    ASSERT_TRUE(e.gui->show(e.clap));
    ASSERT_EQ(driver.Children(parent.x11).size(), 1u) << "the editor opened no window";
    // The host's timer: the editor's tick draws into its window.
    e.editorHost.FireTimers();
    // Rescaled while it is open: the window follows.
    ASSERT_TRUE(e.gui->set_scale(e.clap, round % 2 ? 1.0 : 2.0));
    e.editorHost.FireTimers();
    IGraphics* graphics = IGraphics::FromEditor(e.plug.GetGraphics());
    ASSERT_NE(graphics, nullptr);
    e.clap->on_main_thread(e.clap);
    graphics->DrawFullFrame(kScaleFull);
    ASSERT_TRUE(e.Load(states[size_t(round) % states.size()].first));
    batches.push_back(states[size_t(round) % states.size()].second);
    e.clap->on_main_thread(e.clap);
    graphics->DrawFullFrame(kScaleHalf);
    if (round % 3 == 1) {
      graphics->OnMouseDown(kLoadX, kLoadY, IMouseMod(true));
      graphics->OnMouseUp(kLoadX, kLoadY, IMouseMod(true));
      const auto deadline = Clock::now() + std::chrono::seconds(20);
      bool applied = false;
      while (!applied && Clock::now() < deadline) {
        graphics->PollFilePrompt();
        e.clap->on_main_thread(e.clap);
        std::lock_guard<std::recursive_mutex> lock(e.plug.GetMutex());
        applied = e.plug.GetModel().status.rfind("BANDS FROM", 0) == 0;
      }
      ASSERT_TRUE(applied) << "the correction file was not applied";
      batches.push_back(correction);
      graphics->DrawFullFrame(kScaleFull);
    }
    ASSERT_TRUE(e.gui->hide(e.clap));
    e.gui->destroy(e.clap);
  }
  mainDone.store(true);
  audio.join();
  ASSERT_LT(blocks.load(), kMaxBlocks) << "the record ran out before the audio caught up";

  // Each block must be the plain loop after some number of the batches, never fewer than the
  // block before; a batch applied in part, or out of its order, matches no count.
  Reference reference(initial);
  size_t applied = 0;
  std::vector<double> in(2 * kBlock), out(2 * kBlock);
  double* inputs[2] = {in.data(), in.data() + kBlock};
  double* outputs[2] = {out.data(), out.data() + kBlock};
  for (uint32_t b = 0; b < blocks.load(); ++b) {
    const double* got = &recorded[size_t(b) * 2 * kBlock];
    bool matched = false;
    for (size_t count = applied; count <= batches.size() && !matched; ++count) {
      Reference candidate = reference;
      for (size_t n = applied; n < count; ++n)
        for (const auto& [id, plain] : batches[n])
          candidate.Set(id, plain);
      Input(b, inputs[0], inputs[1]);
      candidate.Run(e.plug, Automation(b), inputs, outputs);
      if (std::memcmp(out.data(), got, out.size() * sizeof(double)) == 0) {
        matched = true;
        reference = candidate;
        applied = count;
      }
    }
    ASSERT_TRUE(matched) << "block " << b << " is the plain loop after no count of the "
                         << batches.size() << " batches from " << applied << " on";
  }
  EXPECT_EQ(applied, batches.size()) << "the audio never took the last batches";
}

// A stream whose first read takes a second, as a slow network share would.
struct StalledStream {
  clap_istream stream{this, Read};
  std::vector<uint8_t> bytes;
  size_t position = 0;
  static int64_t Read(const clap_istream* s, void* buffer, uint64_t size) {
    auto* self = static_cast<StalledStream*>(s->ctx);
    if (self->position == 0)
      std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t n = std::min<size_t>(size_t(size), self->bytes.size() - self->position);
    std::memcpy(buffer, self->bytes.data() + self->position, n);
    self->position += n;
    return int64_t(n);
  }
};

TEST(AudioThread, ProcessReturnsWhileTheLockIsHeldAndTheEditorStalls) {
  Instance e;
  ASSERT_TRUE(e.gui->create(e.clap, CLAP_WINDOW_API_X11, false));
  StalledStream slow;
  slow.bytes = e.Save();
  std::atomic<bool> holding{false}, released{false};
  // The main thread's side: the instance lock held for a second, as an editor operation stalled
  // under it would, and a state load whose stream stalls for as long.
  std::thread editor([&] {
    std::lock_guard<std::recursive_mutex> lock(e.plug.GetMutex());
    holding.store(true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    released.store(true);
  });
  std::thread loader([&] { e.state->load(e.clap, &slow.stream); });
  while (!holding.load())
    std::this_thread::yield();

  e.clap->start_processing(e.clap);
  AudioPort64 in(2, kBlock), out(2, kBlock);
  int whileHeld = 0;
  const auto start = Clock::now();
  for (uint32_t b = 0; !released.load() && Clock::now() - start < std::chrono::seconds(3); ++b) {
    Input(b, in.Channel(0), in.Channel(1));
    InputEvents events(Automation(b));
    OutputEvents pushed;
    const clap_process process = MakeProcess(kBlock, in, out, events, pushed);
    EXPECT_EQ(e.clap->process(e.clap, &process), CLAP_PROCESS_CONTINUE);
    ++whileHeld;
  }
  e.clap->stop_processing(e.clap);
  editor.join();
  loader.join();
  EXPECT_GE(whileHeld, 20) << "blocks processed in the second the lock was held";
  e.gui->destroy(e.clap);
}

} // namespace
