/*
 * Builds a small editor from a background, a switch, a knob, a fader and a label, and opens it
 * through the plug-in's own CLAP gui extension. The constructor attaches the graphics before init
 * and fetches the extension after it; Show then embeds the editor in the caller's window. The same
 * graphics object can also draw off screen, which gives tests a picture to compare with the
 * window.
 */
#include "tests/window/WindowScene.h"

#include "framework/IParam.h"

#include "tests/window/XDriver.h"

namespace {

// Each full-scale id is one below its half-scale partner in kHalfTable, as 110 and 111; the entry
// with id 0 ends the table.
const IBitmapResource kFullTable[] = {{100, "img/bg@2x.png"},
                                      {110, "img/on_off@2x.png"},
                                      {130, "img/qmoor_knob_60@2x.png"},
                                      {200, "img/gainHandle@2x.png"},
                                      {0, nullptr}};
const IBitmapResource kHalfTable[] = {{101, "img/bg.png"},
                                      {111, "img/on_off.png"},
                                      {131, "img/qmoor_knob_60.png"},
                                      {201, "img/gainHandle.png"},
                                      {0, nullptr}};

} // namespace

WindowScene::WindowScene(bool windowed, EditorHostOptions options) : editorHost(host, options) {
  editorHost.Serve(clap);
  graphics->windowed = windowed;
  plug.resourceTables[kScaleFull] = kFullTable;
  plug.resourceTables[kScaleHalf] = kHalfTable;
  graphics->AttachBackground(IBitmap(101, 1600, 1054));
  // The ids are those of kHalfTable but the sizes are full-scale: 88 by 36 is exactly the extent
  // of kSceneSwitch.
  const IBitmap onOff(111, 88, 36, 2), knob(131, 72, 72, 60), handle(201, 40, 36, 1);
  graphics->AttachControl(
      new ISwitchControl(&plug, kSceneSwitch.L, kSceneSwitch.T, kParamPower, &onOff));
  graphics->AttachControl(
      new IKnobMultiControl(&plug, kSceneKnob.L, kSceneKnob.T, kParamGain, &knob));
  graphics->AttachControl(new IFaderControl(&plug, kSceneFader.L, kSceneFader.T, kSceneFader.W(),
                                            kParamLevel, &handle, kFaderHorizontal));
  const IText label(36, IColor(0xFFFFFFFF), "Bahnschrift", kTextBold, kAlignCentre);
  IRECT labelArea(40, 240, 400, 272);
  graphics->AttachControl(new ITextControl(&plug, &labelArea, &label, "Quillmoor 1000 Hz"));
  graphics->LoadFont(260, "img/bahnschrift.ttf");
  plug.AttachMadeGraphics();
  clap->init(clap);
  gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
}

WindowScene::~WindowScene() {
  // The members are still alive in this body, so the editor can reach its host while it closes.
  if (gui)
    gui->destroy(clap);
}

bool WindowScene::Show(Window parent, double scale) {
  if (!gui || !gui->create(clap, CLAP_WINDOW_API_X11, false))
    return false;
  // The default scale of 0.0 skips set_scale.
  if (scale > 0.0 && !gui->set_scale(clap, scale))
    return false;
  clap_window window;
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = parent;
  return gui->set_parent(clap, &window) && gui->show(clap);
}

bool WindowScene::RunUntilDrawn() {
  // Waits for two more timer calls, so a count of 5 must reach 7; the answer is false if 2000 ms
  // pass first.
  const int before = editorHost.timerCalls;
  return RunHostLoopUntil(
      {&editorHost}, [&] { return editorHost.timerCalls >= before + 2; }, 2000);
}

const RasterBitmap& WindowScene::RenderOffScreen(int scale) {
  // The scale stays in force afterwards, so PixelX and PixelY follow it too.
  graphics->ApplyScale(scale);
  graphics->SetAllControlsDirty();
  IRECT area;
  graphics->IsDirty(&area);
  graphics->Draw(&area);
  return *graphics->GetDrawBitmap();
}

Window WindowScene::EditorWindow(XDriver& driver, Window parent) {
  const std::vector<Window> children = driver.Children(parent);
  // Children come bottom first, so the last one is the topmost.
  return children.empty() ? 0 : children.back();
}
