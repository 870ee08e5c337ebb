// The real editor, as the plug-in builds it, redrawn whole: all 116 controls over a loaded
// headphone measurement with the HD 650 correction's bands set. Targets on one core: 8 ms at full
// scale, 3 ms at half scale.

#include "graphics/IGraphics.h"
#include "host/ClapHost.h"
#include "host/HostStreams.h"
#include "plugin/QuillmoorPlugin.h"
#include "plugin/editor/ResponsePath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char kMeasurement[] = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";

// A state of the instance's own with the measurement as its response file.
void LoadMeasurement(QuillmoorPlugin& plug) {
  const clap_plugin* plugin = plug.GetClapPlugin();
  auto state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  OutputStream out;
  state->save(plugin, out.Get());
  const std::vector<uint8_t> bytes = WithResponsePath(
      out.bytes, size_t(plug.ParamsSerializedSize(0, plug.NParams())), kMeasurement);
  InputStream in(bytes);
  state->load(plugin, in.Get());
}

void FullEditorRedraw(benchmark::State& state) {
  ClapHost host;
  QuillmoorPlugin plug(host.Get());
  const clap_plugin* plugin = plug.GetClapPlugin();
  plugin->init(plugin);
  plugin->activate(plugin, 48000.0, 1, 512);
  LoadMeasurement(plug);
  // Settings in every band, so that each handle and curve has its own place.
  for (int band = 0; band < kNumBands; ++band) {
    const int gain = kParamBandValues + kValuesPerBand * band + 1;
    plug.SetParamFromEditor(gain, 0.3 + 0.4 * (band % 3) / 2.0);
  }
  plug.CreateEditor();
  IGraphics* graphics = IGraphics::FromEditor(plug.GetGraphics());
  const int scale = int(state.range(0));
  graphics->DrawFullFrame(scale);
  for (auto _ : state) {
    graphics->SetAllControlsDirty();
    IRECT area;
    graphics->IsDirty(&area);
    graphics->Draw(&area);
    benchmark::DoNotOptimize(graphics->GetDrawBitmap()->GetBits());
  }
  plugin->deactivate(plugin);
}
BENCHMARK(FullEditorRedraw)->Arg(kScaleFull)->Arg(kScaleHalf)->Unit(benchmark::kMillisecond);

} // namespace
