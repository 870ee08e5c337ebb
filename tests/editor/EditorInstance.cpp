/*
 * Plays host and window for one plug-in instance, calling its clap function tables and graphics
 * core directly. Set runs the main-thread callback after its flush, while Path, Render and
 * LabelText run it before they read, so their results include work the plug-in had put off.
 */
#include "tests/editor/EditorInstance.h"

#include "graphics/IControls.h"
#include "plugin/editor/ResponsePath.h"
#include "tests/support/ParamEvents.h"
#include "tests/support/ParamIds.h"

#include <mutex>

#include <cstdio>

// The member initialisers have already built host, plug-in and editor, in that order, so init and
// activate run with the editor in place.
EditorInstance::EditorInstance(TestHostOptions options) : host(std::move(options)) {
  clap->init(clap);
  clap->activate(clap, 48000.0, 1, 512);
}

EditorInstance::~EditorInstance() {
  clap->deactivate(clap);
}

void EditorInstance::Set(clap_id id, double value) {
  auto params = static_cast<const clap_plugin_params*>(clap->get_extension(clap, CLAP_EXT_PARAMS));
  InputEvents in(std::vector<clap_event_param_value>{ParamValueEvent(0, id, value)});
  OutputEvents out;
  params->flush(clap, in.Get(), out.Get());
  RunMainThreadCallback();
}

std::vector<std::string> EditorInstance::Flush() {
  return FlushParamEvents(clap);
}

std::vector<uint8_t> EditorInstance::SaveState() {
  auto state = static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  OutputStream out;
  // A failed save gives an empty vector, not the bytes written so far.
  if (!state->save(clap, out.Get()))
    return {};
  return out.bytes;
}

bool EditorInstance::LoadState(const std::vector<uint8_t>& bytes) {
  auto state = static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  InputStream in(bytes);
  return state->load(clap, in.Get());
}

std::string EditorInstance::Path() {
  RunMainThreadCallback();
  // Taken only once the callback has returned; the returned string is built before the lock is
  // released.
  std::lock_guard<std::recursive_mutex> lock(plug.GetMutex());
  return plug.GetModel().responsePath.Get();
}

std::vector<uint8_t> WithPath(std::vector<uint8_t> state, const std::string& path) {
  return WithResponsePath(std::move(state), size_t(ParamId::kStateParamBytes), path);
}

const RasterBitmap* EditorInstance::Render(int scale) {
  RunMainThreadCallback();
  graphics->DrawFullFrame(scale);
  return graphics->GetDrawBitmap();
}

std::string EditorInstance::LabelText(int index) {
  RunMainThreadCallback();
  char text[SharedText::kCapacity];
  // index must name an ITextControl, since At gives null for another class.
  At<ITextControl>(index)->GetText(text);
  return text;
}
