#pragma once
// The response graph at the top of the editor: the equaliser's curve (EQ), the measured headphone
// response (FR) and their sum over a grid of frequencies and levels, a dashed target line, a
// numbered handle per band and, while bypassed, a "BYPASSED" sign. It takes no input, holds no
// value and marks itself dirty never: the plug-in asks for a redraw after the changes it shows.
//
// Everything it draws comes from the plug-in's published values (plugin/editor/GraphData.h),
// read without the plug-in's lock; the plug-in outlives the control.

#include "graphics/IControl.h"
#include "graphics/IGraphicsStructs.h"
#include "plugin/editor/GraphData.h"

class ResponseGraph : public IControl {
public:
  // Main thread, the plug-in's constructor. bandOn, graphViews and bypass hold 1 for on, shown
  // and bypassed; targetLevel is in dB; response holds dB at each point of the frequency grid.
  ResponseGraph(IAudioPlugin* plug, int left, int top, int width, int height,
                const GraphByte (&bandOn)[kNumBands], const GraphByte (&graphViews)[kNumGraphViews],
                const GraphValue& targetLevel, const GraphByte& bypass,
                const GraphBand (&bands)[kNumBands], const GraphValue (&response)[kGraphPoints]);

  // Editor thread, inside the core's Draw.
  void Draw(IGraphics* graphics) override;
  // Editor thread, after the core switched scale: the texts take the new scale's fonts.
  void Rescale(IGraphics* graphics) override;

private:
  void DrawLevelLines(IGraphics* graphics);
  // What one drawing reads of the bands, taken once at its start.
  struct BandSnapshot {
    BandFilter bands[kNumBands];
    bool on[kNumBands];
  };
  void DrawCurves(IGraphics* graphics, const BandSnapshot& snapshot);
  void DrawHandles(IGraphics* graphics, const BandSnapshot& snapshot);
  void DrawBypassSign(IGraphics* graphics);
  void DrawBypassPattern(IGraphics* graphics, const IColor& colour, int offset);

  const GraphByte (&mBandOn)[kNumBands];
  const GraphByte (&mGraphViews)[kNumGraphViews];
  const GraphValue& mTargetLevel;
  const GraphByte& mBypass;
  const GraphBand (&mBands)[kNumBands];
  const GraphValue (&mResponse)[kGraphPoints];
  int mWidth, mHeight, mLeft, mTop;
  IText mGridText;
  IText mHandleTextOn;
  IText mHandleTextOff;
  IText mBypassText;
};
