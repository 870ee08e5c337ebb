#pragma once
// A knob without a dial: a flat plate with the bound value written on it as a whole number of
// the parameter's plain units (0 to 120 for the target level). Drags, the wheel, a double-click
// and text entry work as on any knob.

#include "graphics/IControls.h"

class ValueKnob : public IKnobMultiControl {
public:
  // The plate's top of range: the bound parameter's maximum, shown at a normalised 1.0.
  static constexpr double kShownRange = 120.0;

  ValueKnob(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* plate);

  // Editor thread.
  void Draw(IGraphics* graphics) override;
  // Editor thread, after the core switched scale.
  void Rescale(IGraphics* graphics) override;

private:
  // Fonts are cached per scale, so each control keeps its own copies of the styles.
  IText mShadowStyle;
  IText mTextStyle;
};
