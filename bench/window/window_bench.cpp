// The editor window's tick through a real X server (run under tests/support/with-xvfb): an idle
// tick that finds nothing dirty, and the tick after one knob moved, at both scales. Targets on
// one core: idle within 50 us, one knob within 1 ms. The knob's own redraw is what the view pays
// for a knob; a host's parameter change also redraws its value label and the graph (the third
// figure).

#include "graphics/IControls.h"
#include "graphics/IGraphics.h"
#include "plugin/QuillmoorPlugin.h"
#include "tests/support/EditorHost.h"
#include "tests/support/ParamIds.h"
#include "tests/support/TestHost.h"

#include <benchmark/benchmark.h>

#include <memory>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include "tests/window/XDriver.h"

namespace {

constexpr clap_id kBand2Freq = ParamId::BandFreq(2);

// Quillmoor's editor open in a host window, its timer fired by hand.
struct OpenEditor {
  XDriver driver;
  TestHost host;
  EditorHost editorHost{host};
  QuillmoorPlugin plug{host.Get()};
  const clap_plugin* clap = plug.GetClapPlugin();
  const clap_plugin_gui* gui = nullptr;
  IKnobMultiControl* knob = nullptr;

  explicit OpenEditor(double scale) {
    editorHost.Serve(clap);
    clap->init(clap);
    clap->activate(clap, 48000.0, 1, 512);
    gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
    if (!driver.Ready() || !gui)
      return;
    clap_window window;
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = driver.MakeHostWindow(1600, 1054);
    gui->create(clap, CLAP_WINDOW_API_X11, false);
    gui->set_scale(clap, scale);
    gui->set_parent(clap, &window);
    gui->show(clap);
    RunHostLoop({&editorHost}, 200);
    IGraphics* graphics = static_cast<IGraphics*>(plug.GetGraphics());
    for (int i = 0; i < graphics->GetNControls() && !knob; ++i)
      if (graphics->GetControl(i)->GetParamIdx() == int(kBand2Freq))
        knob = dynamic_cast<IKnobMultiControl*>(graphics->GetControl(i));
  }
  ~OpenEditor() {
    if (gui)
      gui->destroy(clap);
  }
  bool Ready(benchmark::State& state) {
    if (knob && editorHost.Timers().size() == 1)
      return true;
    state.SkipWithError("no editor window (is there an X server?)");
    return false;
  }
};

double Scale(const benchmark::State& state) {
  return state.range(0) == kScaleFull ? 2.0 : 1.0;
}

void IdleTick(benchmark::State& state) {
  OpenEditor editor(Scale(state));
  if (!editor.Ready(state))
    return;
  for (auto _ : state)
    editor.editorHost.FireTimers();
}

void TickAfterOneKnob(benchmark::State& state) {
  OpenEditor editor(Scale(state));
  if (!editor.Ready(state))
    return;
  int step = 0;
  for (auto _ : state) {
    editor.knob->SetValueFromPlug((step++ % 50) / 50.0);
    editor.editorHost.FireTimers();
  }
}

void TickAfterHostParameterChange(benchmark::State& state) {
  OpenEditor editor(Scale(state));
  if (!editor.Ready(state))
    return;
  auto params = static_cast<const clap_plugin_params*>(
      editor.clap->get_extension(editor.clap, CLAP_EXT_PARAMS));
  int step = 0;
  for (auto _ : state) {
    InputEvents in(
        std::vector<clap_event_param_value>{ParamValueEvent(0, kBand2Freq, (step++ % 50) / 50.0)});
    OutputEvents out;
    params->flush(editor.clap, in.Get(), out.Get());
    editor.editorHost.FireTimers();
  }
}

BENCHMARK(IdleTick)->Arg(kScaleFull)->Arg(kScaleHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickAfterOneKnob)->Arg(kScaleFull)->Arg(kScaleHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickAfterHostParameterChange)
    ->Arg(kScaleFull)
    ->Arg(kScaleHalf)
    ->Unit(benchmark::kMicrosecond);

} // namespace
