// The test plug-in's editor in a real X window: a scene of stock controls with the built-in
// artwork at the editor's size, hosted as a CLAP host hosts it (its "clap.gui" through the
// plug-in's own clap_plugin, the host's timer and descriptor loop, a host window of the test's).
#pragma once

#include "tests/graphics/GraphicsTestPlug.h"
#include "tests/support/EditorHost.h"

#include <string>
#include <vector>

class XDriver;
typedef unsigned long Window;

// Full-scale rectangles of the scene's controls.
constexpr IRECT kSceneSwitch(40, 40, 128, 76);
constexpr IRECT kSceneKnob(200, 150, 272, 222);
constexpr IRECT kSceneFader(40, 300, 340, 336);
constexpr IRECT kSceneBlank(1000, 600, 1100, 700); // nothing but the background

struct WindowScene {
  TestHost host;
  EditorHost editorHost;
  GraphicsTestPlug plug{host.Get()};
  TestGraphics* graphics = plug.MakeGraphics();
  const clap_plugin* clap = plug.GetClapPlugin();
  const clap_plugin_gui* gui = nullptr;

  // windowed false: the same scene drawn off screen only, for comparisons.
  explicit WindowScene(bool windowed = true, EditorHostOptions options = EditorHostOptions());
  ~WindowScene();

  // create, set_parent, show; false at the first refusal.
  bool Show(Window parent, double scale = 0.0);
  // Runs the host loop until the first tick has drawn the window.
  bool RunUntilDrawn();
  // The whole editor drawn off screen at scale, as the window should show it.
  const RasterBitmap& RenderOffScreen(int scale);
  // The editor's child window inside parent, or 0.
  Window EditorWindow(XDriver& driver, Window parent);
  // A full-scale point to a pixel of the window at the scale in force.
  int PixelX(int x) const { return x >> graphics->GetScale(); }
  int PixelY(int y) const { return y >> graphics->GetScale(); }
  std::vector<std::string> HostEvents() { return plug.FlushToHost(); }
  void Run(int ms) { RunHostLoop({&editorHost}, ms); }
  double Value(int param) const { return plug.GetParam(param)->GetNormalized(); }
};
