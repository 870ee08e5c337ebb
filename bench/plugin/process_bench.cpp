// The worst process() call while the main thread works: every call of 256-frame blocks at 48 kHz,
// automated on every band, timed on the audio thread while the main thread does what a host and
// its user do: opens the editor in a host window on the X server (run it under
// tests/support/with-xvfb), ticks it as the host's timer would, rescales it while it is open,
// redraws it at both scales, loads states that name a measurement (read from disk), applies a
// correction file through the editor's LOAD, then hides and closes it; then the same audio with
// the main thread idle. Prints the median, the 99.9th percentile and the worst call. With two or
// more CPUs allowed (taskset -c 2,3), the main thread takes the first, the audio the second.

#include "graphics/IGraphics.h"
#include "plugin/QuillmoorPlugin.h"
#include "plugin/editor/ResponsePath.h"
#include "tests/support/ChooserPath.h"
#include "tests/support/EditorHost.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "tests/window/XDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kBlock = 256;
constexpr int kRounds = 24;
constexpr size_t kMaxCalls = 8u << 20;
const std::string kData = QUILLMOOR_TEST_DATA;

// The n-th CPU this process may run on, or -1.
int AllowedCpu(int n) {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set) && n-- == 0)
      return cpu;
  return -1;
}

void PinTo(int cpu) {
  if (cpu < 0)
    return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

struct Figures {
  size_t calls;
  double medianUs, p999Us, worstUs;
};

Figures Summarise(std::vector<uint32_t>& ns) {
  std::sort(ns.begin(), ns.end());
  const auto at = [&](double q) { return ns[std::min(ns.size() - 1, size_t(q * ns.size()))]; };
  return {ns.size(), at(0.5) / 1e3, at(0.999) / 1e3, ns.back() / 1e3};
}

// The audio thread's loop: one call per block, each timed, until stop (and at least minCalls).
std::vector<uint32_t> TimeCalls(const clap_plugin* clap, const std::atomic<bool>& stop,
                                size_t minCalls) {
  std::vector<uint32_t> ns;
  ns.reserve(kMaxCalls);
  AudioPort64 in(2, kBlock), out(2, kBlock);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < kBlock; ++i)
      in.Channel(c)[i] = 0.1 * (unit(random) - 0.5);
  std::vector<clap_event_param_value> automation;
  for (int k = 1; k <= ParamId::kNumBands; ++k)
    automation.push_back(ParamValueEvent(uint32_t(k * 19), ParamId::BandGain(k), 0.5));
  for (uint32_t b = 0; ns.size() < kMaxCalls && (!stop.load() || ns.size() < minCalls); ++b) {
    for (auto& event : automation)
      event.value = 0.3 + 0.4 * unit(random);
    InputEvents events(automation);
    OutputEvents pushed;
    const clap_process process = MakeProcess(kBlock, in, out, events, pushed);
    const Clock::time_point start = Clock::now();
    clap->process(clap, &process);
    ns.push_back(uint32_t(std::chrono::nanoseconds(Clock::now() - start).count()));
  }
  return ns;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-58s %8zu calls  median %6.2f us  99.9%% %7.2f us  worst %7.2f us\n", what, f.calls,
              f.medianUs, f.p999Us, f.worstUs);
}

} // namespace

int main() {
  const int mainCpu = AllowedCpu(0), audioCpu = AllowedCpu(1);
  PinTo(mainCpu);
  XDriver driver;
  if (!driver.Ready()) {
    std::fprintf(stderr, "process_bench opens the editor in an X window and needs an X server: run "
                         "it under tests/support/with-xvfb\n");
    return 1;
  }
  clap_window parent;
  parent.api = CLAP_WINDOW_API_X11;
  parent.x11 = driver.MakeHostWindow(1600, 1054);
  ChooserPath chooser;
  chooser.AddChooser("zenity", "exit 0",
                     (kData + "/autoeq/Sennheiser HD 650 ParametricEQ.txt").c_str());

  TestHost host;
  EditorHost editorHost(host);
  QuillmoorPlugin plug(host.Get());
  const clap_plugin* clap = plug.GetClapPlugin();
  editorHost.Serve(clap);
  clap->init(clap);
  clap->activate(clap, 48000.0, 1, kBlock);
  const auto* gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
  const auto* state =
      static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  OutputStream saved;
  state->save(clap, saved.Get());
  const std::vector<uint8_t> states[] = {
      WithResponsePath(saved.bytes, size_t(ParamId::kStateParamBytes),
                       kData + "/autoeq/Sennheiser HD 650.csv"),
      WithResponsePath(saved.bytes, size_t(ParamId::kStateParamBytes),
                       kData + "/autoeq/Sony WH-1000XM4.csv")};

  std::atomic<bool> stop{false};
  std::vector<uint32_t> busy;
  std::thread audio([&] {
    PinTo(audioCpu);
    clap->start_processing(clap);
    busy = TimeCalls(clap, stop, 0);
  });
  int corrections = 0;
  bool windowless = false;
  for (int round = 0; round < kRounds; ++round) {
    gui->create(clap, CLAP_WINDOW_API_X11, false);
    gui->set_scale(clap, round % 2 ? 2.0 : 1.0);
    gui->set_parent(clap, &parent);
    gui->show(clap);
    if (driver.Children(parent.x11).size() != 1 || editorHost.Timers().empty()) {
      std::fprintf(stderr, "round %d: the editor opened no window in the host's or no timer\n",
                   round);
      windowless = true;
      gui->destroy(clap);
      break;
    }
    editorHost.FireTimers();
    gui->set_scale(clap, round % 2 ? 1.0 : 2.0);
    editorHost.FireTimers();
    IGraphics* graphics = IGraphics::FromEditor(plug.GetGraphics());
    graphics->DrawFullFrame(kScaleFull);
    graphics->DrawFullFrame(kScaleHalf);
    InputStream in(states[round % 2]);
    state->load(clap, in.Get());
    clap->on_main_thread(clap);
    editorHost.FireTimers();
    graphics->DrawFullFrame(round % 2 ? kScaleFull : kScaleHalf);
    if (round % 3 == 0) {
      graphics->OnMouseDown(1440, 930, IMouseMod(true));
      graphics->OnMouseUp(1440, 930, IMouseMod(true));
      const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
      bool applied = false;
      while (!applied && Clock::now() < deadline) {
        graphics->PollFilePrompt();
        clap->on_main_thread(clap);
        std::lock_guard<std::recursive_mutex> lock(plug.GetMutex());
        applied = plug.GetModel().status.rfind("BANDS FROM", 0) == 0;
      }
      corrections += applied;
      graphics->DrawFullFrame(kScaleFull);
      editorHost.FireTimers();
    }
    gui->hide(clap);
    gui->destroy(clap);
  }
  stop.store(true);
  audio.join();

  std::atomic<bool> idleStop{false};
  std::vector<uint32_t> idle;
  std::thread quiet([&] {
    PinTo(audioCpu);
    idle = TimeCalls(clap, idleStop, busy.size());
  });
  idleStop.store(true);
  quiet.join();
  clap->stop_processing(clap);
  clap->deactivate(clap);

  std::printf("256-frame blocks at 48 kHz, every band automated; main thread on CPU %d, audio on "
              "CPU %d\n",
              mainCpu, audioCpu);
  Print("while the editor opens, rescales, redraws, closes, states", Summarise(busy));
  std::printf("  (%d rounds, %d correction files applied)\n", kRounds, corrections);
  Print("the audio alone", Summarise(idle));
  return corrections > 0 && !windowless ? 0 : 1;
}
