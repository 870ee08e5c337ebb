#pragma once
// The graph's legend: four rows, each a sample of a curve's line in its colour and the curve's
// name, 2 × row height apart from (left, top), beside the graph's four view switches. Its rectangle
// is the first row only; the others draw over the graph, whose redraw covers them. No parameter,
// no value, no input; it shows all four rows whatever the switches say.

#include "graphics/IControl.h"
#include "graphics/IGraphicsStructs.h"

class GraphLegend : public IControl {
public:
  // Main thread, the plug-in's constructor.
  GraphLegend(IAudioPlugin* plug, int left, int top, int rowWidth, int rowHeight);

  // Editor thread, inside the core's Draw.
  void Draw(IGraphics* graphics) override;
  // Editor thread, after the core switched scale: the texts take the new scale's fonts.
  void Rescale(IGraphics* graphics) override;

private:
  int mRowWidth, mRowHeight, mLeft, mTop;
  IText mText;
};
