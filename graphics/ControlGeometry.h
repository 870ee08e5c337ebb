#pragma once
// Frame choice, geometry and scale shifts of the stock controls, kept apart from their input
// handling and drawing so that each rule can be checked on its own. Pure functions, any thread.

#include "graphics/IGraphicsStructs.h"

// Frame k of an N-frame strip for a normalised value; reverse counts from the last frame.
int FrameIndex(double value, int nFrames, bool reverse);

// A switch press: steps through the frames' states and wraps to 0.0; one or two frames toggle.
double NextSwitchValue(double value, int nFrames);

// A full-scale coordinate in pixels of the scale.
inline int ToPixels(int coord, int scale) {
  return coord >> scale;
}

// A blit of part of a source bitmap: source origin, destination origin and size, in pixels.
struct BlitArea {
  int srcX, srcY, dstX, dstY, width, height;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The part of a background of bmpW by bmpH pixels, placed at (left, top) full-scale, that lies
// under clip (full-scale). At half scale the clip is widened outwards to whole pixels.
BlitArea BackgroundBlitArea(const IRECT& clip, int left, int top, int bmpW, int bmpH, int scale);

// Fader travel: the length minus the handle's size along the axis.
struct FaderAxis {
  IRECT target; // the fader's whole extent
  int handleW, handleH;
  int length;
  bool horizontal;

  int HandleSize() const { return horizontal ? handleW : handleH; }
  int Travel() const { return length - HandleSize(); }
  // Where the handle sits for value: 1.0 is the top (vertical) or the right end (horizontal).
  IRECT HandleRECT(double value) const;
  // The value that centres the handle on (x, y), unclamped.
  double ValueAt(int x, int y) const;
};

// value kept within 0.0 to 1.0.
double ClampNormalized(double value);
