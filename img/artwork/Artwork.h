#pragma once
// The editor's thirteen images. Each painter draws one frame at full scale into a canvas of the
// frame's size; frames are stacked vertically into the image.

#include "img/artwork/Canvas.h"
#include "product/ProductIcon.h"

struct ArtworkImage {
  const char* name; // file base name: "<name>@2x.png" at full scale, "<name>.png" at half
  int width, frameHeight, frames;
  void (*paint)(Canvas& frame, int index);
};

void PaintBackground(Canvas& c, int frame);
void PaintBandSwitch(Canvas& c, int frame);
void PaintViewSwitch(Canvas& c, int frame);
void PaintKnob(Canvas& c, int frame);
void PaintLowShelfSwitch(Canvas& c, int frame);
void PaintFileButton(Canvas& c, int frame);
void PaintSeparatorSwitch(Canvas& c, int frame);
void PaintTargetPlate(Canvas& c, int frame);
void PaintUnloadButton(Canvas& c, int frame);
void PaintFaderHandle(Canvas& c, int frame);
void PaintHighShelfSwitch(Canvas& c, int frame);
void PaintBypassSwitch(Canvas& c, int frame);
void PaintSplash(Canvas& c, int frame);

// Shapes that reach below their control's frame, where the editor's text runs past the control:
// the frame paints its part and the background the whole, so the two meet without a seam. (x, y)
// is the frame's top-left corner in the canvas. The key's shadow is the background's alone.
Box BandKeyBox(float x, float y);
void PaintBandKey(Canvas& c, float x, float y, bool on);
void PaintTargetWell(Canvas& c, float x, float y);

// In the editor's order of resource identifiers.
const ArtworkImage kArtwork[] = {
    {"bg", 1600, 1054, 1, PaintBackground},
    {"on_off", 88, 36, 2, PaintBandSwitch},
    {"view_switch", 24, 24, 2, PaintViewSwitch},
    {"qmoor_knob_60", 72, 72, kKnobFrames, PaintKnob},
    {"pk_ls", 88, 40, 2, PaintLowShelfSwitch},
    {"FR_btn", 114, 40, 2, PaintFileButton},
    {"separator_switch", 154, 32, 2, PaintSeparatorSwitch},
    {"target_response", 154, 32, 1, PaintTargetPlate},
    {"fileX", 40, 40, 2, PaintUnloadButton},
    {"gainHandle", 40, 36, 1, PaintFaderHandle},
    {"pk_hs", 88, 40, 2, PaintHighShelfSwitch},
    {"bypassEQ", 42, 36, 2, PaintBypassSwitch},
    {"splashScreen", 920, 650, 1, PaintSplash},
};
