/*
 * Builds a graph and its legend over the scene's own values and redraws them on request. SetBand
 * and ShowViews only store values, which the next Render draws.
 */
#include "tests/editor/GraphScene.h"

#include "raster/RasterDraw.h"

GraphScene::GraphScene(int scale) {
  graph = new ResponseGraph(nullptr, 0, 0, kGraphW, kGraphH, bandOn, views, target, bypass, bands,
                            response);
  // Spans x from 1356 to 1520, which leaves 80 to the graph's right edge at 1600.
  legend = new GraphLegend(nullptr, 1356, 24, 164, 24);
  graphics.AttachControl(graph);
  graphics.AttachControl(legend);
  graphics.LoadFont(260, "img/bahnschrift.ttf");
  graphics.Rescale(scale);
}

void GraphScene::SetBand(int b, int type, double frequency, double gain, double Q, bool on) {
  bands[b].Publish(DesignedBand(type, frequency, gain, Q));
  bandOn[b].Set(on);
}

void GraphScene::ShowViews(bool eq, bool fr, bool sum, bool targetLine) {
  views[kGraphViewEQ].Set(eq);
  views[kGraphViewFR].Set(fr);
  views[kGraphViewFRyEQ].Set(sum);
  views[kGraphViewTarget].Set(targetLine);
}

void GraphScene::SwitchScale(int scale) {
  graphics.Rescale(scale);
  // The core is rescaled first, because each control is handed it for its own rescale.
  for (int i = 0; i < graphics.GetNControls(); ++i)
    graphics.GetControl(i)->Rescale(&graphics);
}

const RasterBitmap& GraphScene::Render() {
  // Wipes the previous picture, so no marks from an earlier Render remain.
  RasterClear(graphics.GetDrawBitmap(), kGraphBackground);
  IRECT area(0, 0, kGraphW, kGraphH);
  graphics.Draw(&area);
  return *graphics.GetDrawBitmap();
}
