/*
 * Draws the plate, then the value twice, first as a faint shadow and then in light grey on top, so
 * the order of the calls matters.
 */
#include "plugin/editor/miDraggableTextKnob.h"

#include "graphics/IGraphics.h"

#include <cstdio>

miDraggableTextKnob::miDraggableTextKnob(IAudioPlugin* plug, int x, int y, int paramIdx,
                                         const IBitmap* plate)
    : IKnobMultiControl(plug, x, y, paramIdx, plate),
      mShadowStyle(34, IColor(0x32000000), "Bahnschrift", 0, kAlignCentre),
      mTextStyle(34, IColor(0xFFDCDCDC), "Bahnschrift", 0, kAlignCentre) {}

void miDraggableTextKnob::Draw(IGraphics* graphics) {
  IBitmapControl::Draw(graphics);
  char text[16];
  // Rounds to a whole number: a normalised 0.5 shows 60.
  std::snprintf(text, sizeof text, "%.0lf", GetValue() * kShownRange);
  // Only the left edge moves in by 5, so the centred shadow shifts right by half of that.
  IRECT shadow(mRECT.L + 5, mRECT.T + 9, mRECT.R, mRECT.B);
  IRECT place(mRECT.L, mRECT.T + 4, mRECT.R, mRECT.B);
  graphics->DrawIText(&mShadowStyle, text, &shadow, kRasterTextNoClip);
  graphics->DrawIText(&mTextStyle, text, &place, kRasterTextNoClip);
}

void miDraggableTextKnob::Rescale(IGraphics* graphics) {
  IKnobMultiControl::Rescale(graphics);
  mShadowStyle.mCached = nullptr;
  mTextStyle.mCached = nullptr;
}
