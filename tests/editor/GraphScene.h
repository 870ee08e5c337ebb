#pragma once
// The response graph and its legend alone, over the values a plug-in would publish, drawn by the
// Linux graphics core with the built-in fonts into an off-screen bitmap of the graph's size.

#include "platform/linux/IGraphicsLinux.h"
#include "plugin/editor/GraphData.h"
#include "plugin/editor/GraphLegend.h"
#include "plugin/editor/ResponseGraph.h"
#include "tests/support/DesignedBand.h"

constexpr int kGraphW = 1600;
constexpr int kGraphH = 640;

// A plain mid-grey under the graph, so that dark and light marks both show.
constexpr uint32_t kGraphBackground = 0xFF404040;

struct GraphScene {
  GraphByte bandOn[kNumBands];
  GraphByte views[kNumGraphViews];
  GraphValue target;
  GraphByte bypass;
  GraphBand bands[kNumBands];
  GraphValue response[kGraphPoints];
  IGraphicsLinux graphics{nullptr, kGraphW, kGraphH, 0};
  ResponseGraph* graph;
  GraphLegend* legend;

  // Every band off at frequency 0 (no handle), every view off, no bypass, a flat response.
  explicit GraphScene(int scale = kScaleFull);

  // Designs band b (0..11) at 48 kHz as the plug-in does and publishes it; on switches it.
  void SetBand(int b, int type, double frequency, double gain, double Q, bool on = true);
  void ShowViews(bool eq, bool fr, bool sum, bool target);

  // As the core's scale switch does it: the draw bitmap, then every control.
  void SwitchScale(int scale);

  // The background, then the graph and the legend through the core's redraw of the whole area.
  const RasterBitmap& Render();
};
