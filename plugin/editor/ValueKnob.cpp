/*
 * Paints the bound value over the knob's plate as a whole number, translucent shadow first and
 * light text on top, and drops both cached fonts when the scale changes.
 */
#include "plugin/editor/ValueKnob.h"

#include "graphics/IGraphics.h"

#include <cstdio>

ValueKnob::ValueKnob(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* plate)
    : IKnobMultiControl(plug, x, y, paramIdx, plate),
      mShadowStyle(34, IColor(0x32000000), "Bahnschrift", 0, kAlignCentre),
      mTextStyle(34, IColor(0xFFDCDCDC), "Bahnschrift", 0, kAlignCentre) {}

void ValueKnob::Draw(IGraphics* graphics) {
  IBitmapControl::Draw(graphics);
  char text[16];
  // The value is scaled, then rounded by the format: a normalised 0.5 reads 60 and 1.0 reads 120.
  std::snprintf(text, sizeof text, "%.0lf", GetValue() * kShownRange);
  IRECT shadow(mRECT.L + 5, mRECT.T + 9, mRECT.R, mRECT.B);
  IRECT place(mRECT.L, mRECT.T + 4, mRECT.R, mRECT.B);
  graphics->DrawIText(&mShadowStyle, text, &shadow, kRasterTextNoClip);
  graphics->DrawIText(&mTextStyle, text, &place, kRasterTextNoClip);
}

void ValueKnob::Rescale(IGraphics* graphics) {
  IKnobMultiControl::Rescale(graphics);
  mShadowStyle.mCached = nullptr;
  mTextStyle.mCached = nullptr;
}
