#pragma once
// The stock controls. x, y are a control's full-scale top-left corner; an IBitmap handed to a
// constructor is copied and resolved by the graphics core before the first drawing. Thread notes
// of the operations are IControl's.

#include "graphics/ControlGeometry.h"
#include "graphics/IControl.h"
#include "graphics/SharedText.h"
#include "raster/RasterFont.h"

// The editor's background image at the top-left corner; copies only the area being redrawn.
class IBackgroundControl : public IControl {
public:
  IBackgroundControl(IAudioPlugin* plug, const IBitmap* bitmap);

  void Draw(IGraphics* graphics) override;
  void Rescale(IGraphics* graphics) override;

protected:
  IBitmap mBitmap;
};

// Shows the frame of its bitmap strip that matches its value.
class IBitmapControl : public IControl {
public:
  IBitmapControl(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                 uint32_t flags = kControlDirty);

  void Draw(IGraphics* graphics) override;
  void SetValue(double value) override;
  double GetValue() const override;
  IRECT* GetTargetRECT() override;
  void SetTargetArea(IRECT rect) override;
  bool IsHit(int x, int y) override;
  void Clamp(double lo, double hi) override;
  void SetTooltip(const char* tooltip) override;
  const char* GetTooltip() override;
  void Rescale(IGraphics* graphics) override;

protected:
  // Blits frame of the bitmap at the control's corner, dimmed when greyed out.
  void DrawFrame(IGraphics* graphics, int frame, int x, int y);
  // A user edit: stores the clamped value and reports it when it changed.
  void SetUserValue(double value);
  // Double-click of faders and knobs: back to the captured default (0.0 without one).
  void ResetToDefault(double defaultValue);
  // Wheel of faders and knobs: acts only with the control key or on wheel events.
  void StepByWheel(IMouseMod mod, float d);

  IRECT mTargetRECT;
  IBitmap mBitmap;
  const char* mTooltip = nullptr;
  AtomicValue mValue;
};

// Steps through its frames on each left press; one or two frames toggle.
class ISwitchControl : public IBitmapControl {
public:
  ISwitchControl(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  void OnMouseDown(int x, int y, IMouseMod mod) override;
  void Draw(IGraphics* graphics) override;
};

// A momentary button: on while pressed, reported on press and release.
class IContactControl : public ISwitchControl {
public:
  IContactControl(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  void OnMouseUp(int x, int y, IMouseMod mod) override;
};

// A clickable area that draws nothing and toggles between 0.0 and 1.0.
class IInvisibleSwitchControl : public IControl {
public:
  IInvisibleSwitchControl(IAudioPlugin* plug, const IRECT* area, int paramIdx);

  void OnMouseDown(int x, int y, IMouseMod mod) override;
  void SetValue(double value) override;
  double GetValue() const override;
  IRECT* GetTargetRECT() override;
  void SetTargetArea(IRECT rect) override;
  bool IsHit(int x, int y) override;
  void SetTooltip(const char* tooltip) override;
  const char* GetTooltip() override;

protected:
  IRECT mTargetRECT;
  const char* mTooltip = nullptr;
  AtomicValue mValue;
};

constexpr int kFaderVertical = 0;
constexpr int kFaderHorizontal = 1;

// A handle that travels along a line of length units (handle included).
class IFaderControl : public IBitmapControl {
public:
  IFaderControl(IAudioPlugin* plug, int x, int y, int length, int paramIdx, const IBitmap* handle,
                int direction = kFaderVertical);

  void OnMouseDown(int x, int y, IMouseMod mod) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod mod) override;
  void OnMouseDblClick(int x, int y, IMouseMod mod) override;
  void OnMouseWheel(int x, int y, IMouseMod mod, float d) override;
  void Draw(IGraphics* graphics) override;
  void PromptUserInput() override;
  IControl* TextEntryFor(IMouseMod mod, bool doubleClick) override;
  void SetValueFromPlug(double value) override;

protected:
  FaderAxis Axis() const;

  AtomicValue mDefaultValue{-1.0};
  IRECT mHandleRECT; // where Draw last put the handle
  int mLength;
};

// A rotary knob drawn from a strip of frames; vertical drags turn it.
class IKnobMultiControl : public IBitmapControl {
public:
  IKnobMultiControl(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  IControl* TextEntryFor(IMouseMod mod, bool doubleClick) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod mod) override;
  void OnMouseDblClick(int x, int y, IMouseMod mod) override;
  void OnMouseWheel(int x, int y, IMouseMod mod, float d) override;
  void SetValueFromPlug(double value) override;

  // Units of vertical motion per full turn, per unit of the target's height.
  double mGearing = 4.0;

protected:
  AtomicValue mDefaultValue{-1.0};
};

// A text label. It takes the mouse only as the value label of another control, whose text entry
// a right-click or a double-click on it opens. Greyed out, it draws at a third of its opacity.
class ITextControl : public IControl {
public:
  // A null style gives the default IText.
  ITextControl(IAudioPlugin* plug, const IRECT* area, const IText* style, const char* text);

  // Any thread (the plug-in's parameter reactions): replaces the text and redraws only when it
  // differs.
  void SetTextFromPlug(const char* text);
  // Any thread: the current text, NUL-terminated, into out of SharedText::kCapacity bytes.
  void GetText(char* out) const { mStr.Load(out); }
  // Editor construction: lines longer than the area break at its width instead of running on.
  void SetWrapping(bool wrap) { mFormat = kRasterTextNoClip | (wrap ? kRasterTextWrap : 0); }
  // Editor construction: the label shows valued's value.
  void SetValuedControl(IControl* valued) { mValued = valued; }

  void Draw(IGraphics* graphics) override;
  bool IsHit(int x, int y) override;
  IControl* TextEntryFor(IMouseMod mod, bool doubleClick) override;
  void Rescale(IGraphics* graphics) override;

protected:
  IText mText;
  SharedText mStr;
  int mFormat = kRasterTextNoClip;
  IControl* mValued = nullptr;
};
