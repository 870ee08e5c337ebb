// The bitmap-drawn stock controls and the invisible switch.

#include "graphics/IControls.h"
#include "graphics/IGraphics.h"
#include "raster/RasterDraw.h"

namespace {

constexpr float kGrayedAlpha = 0.25f;
// These flags replace the constructor's default argument, so kControlDirty is repeated here to get
// the switch its first drawing. Treating double-clicks as presses lets two quick clicks count as
// two steps instead of losing the second.
constexpr uint32_t kSwitchFlags = kControlDirty | kControlNoTextEntry | kControlDblAsClick;
constexpr double kWheelStep = 0.01;
constexpr double kWheelFineStep = 0.001;
// With mod.C set a drag is divided by this, so the same motion changes the value a tenth as much.
constexpr double kFineFactor = 10.0;

IBitmap CopyOrEmpty(const IBitmap* bitmap) {
  return bitmap ? *bitmap : IBitmap();
}

// A null bitmap gives an empty rectangle, in step with the empty bitmap from CopyOrEmpty.
IRECT BitmapRECT(int x, int y, const IBitmap* bitmap) {
  return bitmap ? IRECT(x, y, x + bitmap->W, y + bitmap->H) : IRECT();
}

// Faders and knobs take the value the plug-in first pushes as their default.
void CaptureDefault(AtomicValue* defaultValue, double value) {
  // Normalised values are never negative, so the initial -1.0 marks a default not yet captured.
  // Only the first push gets past this test; later automation leaves the default alone.
  if (defaultValue->Get() < 0.0)
    defaultValue->Set(value);
}

} // namespace

// IBackgroundControl

IBackgroundControl::IBackgroundControl(IAudioPlugin* plug, const IBitmap* bitmap)
    : IControl(plug, -1, bitmap ? IRECT(0, 0, bitmap->W, bitmap->H) : IRECT()),
      mBitmap(CopyOrEmpty(bitmap)) {}

void IBackgroundControl::Draw(IGraphics* graphics) {
  // With no clip rectangle the whole control is copied.
  const IRECT* clip = graphics->GetDrawRECT();
  const BlitArea area = BackgroundBlitArea(clip ? *clip : mRECT, mRECT.L, mRECT.T, mBitmap.W,
                                           mBitmap.H, graphics->GetScale());
  if (area.Empty())
    return;
  // Copy blending at full opacity replaces the old pixels. The other controls blend over what is
  // there, so this has to be drawn before them.
  RasterBlit(graphics->GetDrawBitmap(), mBitmap.raster, area.dstX, area.dstY, area.srcX, area.srcY,
             area.width, area.height, 1.0f, kRasterBlendCopy);
}

void IBackgroundControl::Rescale(IGraphics* graphics) {
  graphics->UpdateIBitmap(&mBitmap);
}

// IBitmapControl

IBitmapControl::IBitmapControl(IAudioPlugin* plug, int x, int y, int paramIdx,
                               const IBitmap* bitmap, uint32_t flags)
    : IControl(plug, paramIdx, BitmapRECT(x, y, bitmap), flags), mTargetRECT(mRECT),
      mBitmap(CopyOrEmpty(bitmap)) {}

void IBitmapControl::DrawFrame(IGraphics* graphics, int frame, int x, int y) {
  // The position is in full-scale units and is converted to pixels, while the source offset and
  // size are used as they stand. Frames are stacked downwards: with frames 40 rows high, frame 3
  // starts at source row 120.
  const int s = graphics->GetScale();
  RasterBlit(graphics->GetDrawBitmap(), mBitmap.raster, ToPixels(x, s), ToPixels(y, s), 0,
             frame * mBitmap.H, mBitmap.W, mBitmap.H, IsGrayed() ? kGrayedAlpha : 1.0f,
             kRasterBlendAlpha);
}

void IBitmapControl::Draw(IGraphics* graphics) {
  const int frame = FrameIndex(GetValue(), mBitmap.N, (GetFlags() & kControlReverse) != 0);
  DrawFrame(graphics, frame, mRECT.L, mRECT.T);
}

// Stores only: no redraw mark and no report. SetValueFromPlug and SetValueFromUserInput follow it
// with SetDirty, and a direct caller has to do the same for the change to show.
void IBitmapControl::SetValue(double value) {
  QM_ASSERT(value >= 0.0 && value <= 1.0, "value >= 0.0 && value <= 1.0");
  mValue.Set(value);
}

double IBitmapControl::GetValue() const {
  return mValue.Get();
}
IRECT* IBitmapControl::GetTargetRECT() {
  return &mTargetRECT;
}
// Moves only the area that takes the mouse. Drawing and the redraw area still follow mRECT.
void IBitmapControl::SetTargetArea(IRECT rect) {
  mTargetRECT = rect;
}
bool IBitmapControl::IsHit(int x, int y) {
  return mTargetRECT.Contains(x, y);
}

void IBitmapControl::Clamp(double lo, double hi) {
  QM_ASSERT(lo >= 0.0 && lo <= 1.0, "lo >= 0.0 && lo <= 1.0");
  QM_ASSERT(hi >= 0.0 && hi <= 1.0, "hi >= 0.0 && hi <= 1.0");
  const double value = GetValue();
  mValue.Set(value < lo ? lo : (value > hi ? hi : value));
}

// Only the pointer is kept, so the text has to stay valid for as long as the control may return
// it.
void IBitmapControl::SetTooltip(const char* tooltip) {
  mTooltip = tooltip;
}
const char* IBitmapControl::GetTooltip() {
  return mTooltip;
}
void IBitmapControl::Rescale(IGraphics* graphics) {
  graphics->UpdateIBitmap(&mBitmap);
}

void IBitmapControl::SetUserValue(double value) {
  value = ClampNormalized(value);
  // Comparing after the clamp keeps a drag that pushes on past an end from reporting again: at
  // 1.0, a request for 1.3 becomes 1.0 and stops here.
  if (value != GetValue()) {
    mValue.Set(value);
    // The value must be stored first, because SetDirty reads it back through GetValue to report
    // it.
    SetDirty(true);
  }
}

void IBitmapControl::ResetToDefault(double defaultValue) {
  if (GetValue() != defaultValue) {
    // The -1.0 of an uncaptured default ends up as 0.0 here, which keeps the stored value in
    // range.
    mValue.Set(defaultValue > 0.0 ? defaultValue : 0.0);
    SetDirty(true);
  }
}

void IBitmapControl::StepByWheel(IMouseMod mod, float d) {
  if (!mod.C && !mod.W)
    return;
  // From 0.5, a d of 2 gives 0.52, or 0.502 with the fine step. SetUserValue clamps the sum at
  // both ends.
  SetUserValue(GetValue() + d * (mod.C ? kWheelFineStep : kWheelStep));
}

// ISwitchControl

ISwitchControl::ISwitchControl(IAudioPlugin* plug, int x, int y, int paramIdx,
                               const IBitmap* bitmap)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, kSwitchFlags) {}

void ISwitchControl::OnMouseDown(int, int, IMouseMod mod) {
  if (!mod.L)
    return;
  // The next value is derived from the current one, so a switch moved by automation steps on from
  // where the plug-in put it.
  mValue.Set(NextSwitchValue(GetValue(), mBitmap.N));
  SetDirty(true);
}

void ISwitchControl::Draw(IGraphics* graphics) {
  // A strip of one frame has no picture for the off state, so the frame is either drawn or left
  // out. A value of 0.7 draws it; with kControlReverse set, 0.3 draws it and 0.7 does not.
  if (mBitmap.N != 1) {
    IBitmapControl::Draw(graphics);
    return;
  }
  const bool on = GetValue() >= 0.5;
  const bool reverse = (GetFlags() & kControlReverse) != 0;
  if (on != reverse)
    DrawFrame(graphics, 0, mRECT.L, mRECT.T);
}

// IContactControl

IContactControl::IContactControl(IAudioPlugin* plug, int x, int y, int paramIdx,
                                 const IBitmap* bitmap)
    : ISwitchControl(plug, x, y, paramIdx, bitmap) {}

// The button is not checked, so a release always ends at 0.0. The core sends the release to the
// captured control wherever the pointer is, and closes the gesture only after this report.
void IContactControl::OnMouseUp(int, int, IMouseMod) {
  mValue.Set(0.0);
  SetDirty(true);
}

// IInvisibleSwitchControl

IInvisibleSwitchControl::IInvisibleSwitchControl(IAudioPlugin* plug, const IRECT* area,
                                                 int paramIdx)
    : IControl(plug, paramIdx, IRECT(), kSwitchFlags), mTargetRECT(area ? *area : IRECT()) {}

void IInvisibleSwitchControl::OnMouseDown(int, int, IMouseMod mod) {
  if (!mod.L)
    return;
  // Values between the two states are split at 0.5: an automated 0.3 turns on, while 0.5 counts as
  // on and turns off.
  mValue.Set(GetValue() < 0.5 ? 1.0 : 0.0);
  SetDirty(true);
}

void IInvisibleSwitchControl::SetValue(double value) {
  QM_ASSERT(value >= 0.0 && value <= 1.0, "value >= 0.0 && value <= 1.0");
  mValue.Set(value);
}

double IInvisibleSwitchControl::GetValue() const {
  return mValue.Get();
}
IRECT* IInvisibleSwitchControl::GetTargetRECT() {
  return &mTargetRECT;
}
void IInvisibleSwitchControl::SetTargetArea(IRECT rect) {
  mTargetRECT = rect;
}
// The base tests mRECT, which the constructor leaves empty for this control, so hits depend on
// mTargetRECT alone.
bool IInvisibleSwitchControl::IsHit(int x, int y) {
  return mTargetRECT.Contains(x, y);
}
void IInvisibleSwitchControl::SetTooltip(const char* tooltip) {
  mTooltip = tooltip;
}
const char* IInvisibleSwitchControl::GetTooltip() {
  return mTooltip;
}

// IFaderControl

IFaderControl::IFaderControl(IAudioPlugin* plug, int x, int y, int length, int paramIdx,
                             const IBitmap* handle, int direction)
    : IBitmapControl(plug, x, y, paramIdx, handle,
                     kControlDirty | (direction == kFaderHorizontal ? kControlHorizontal : 0)),
      mHandleRECT(mRECT), mLength(length) {
  // The base sized mRECT to the handle; stretching it along the direction of travel makes redraws
  // cover the whole track. mHandleRECT was copied before this and keeps the handle's size. A
  // handle 20 by 30 at (10, 10) with length 100 gives a vertical track from 10 to 110.
  if (direction == kFaderHorizontal)
    mRECT.R = x + length;
  else
    mRECT.B = y + length;
  // The base copied mRECT before it was stretched, so the target area has to be taken again.
  mTargetRECT = mRECT;
}

// Built anew on each call, so a change made by SetTargetArea applies to the next drawing, press or
// drag.
FaderAxis IFaderControl::Axis() const {
  return FaderAxis{mTargetRECT, mHandleRECT.W(), mHandleRECT.H(), mLength,
                   (GetFlags() & kControlHorizontal) != 0};
}

void IFaderControl::Draw(IGraphics* graphics) {
  // The stored rectangle also serves OnMouseDown and PromptUserInput, which therefore work with
  // the handle as last drawn.
  mHandleRECT = Axis().HandleRECT(GetValue());
  DrawFrame(graphics, 0, mHandleRECT.L, mHandleRECT.T);
}

void IFaderControl::OnMouseDown(int x, int y, IMouseMod mod) {
  // A press on the handle leaves the value alone, so a drag starts without a jump. A press
  // elsewhere on the track moves the handle there.
  if (!mod.L || mHandleRECT.Contains(x, y))
    return;
  const FaderAxis axis = Axis();
  // A fader no longer than its handle has nowhere to jump to.
  if (axis.Travel() <= 0)
    return;
  SetUserValue(axis.ValueAt(x, y));
}

void IFaderControl::OnMouseDrag(int, int, int dX, int dY, IMouseMod mod) {
  const FaderAxis axis = Axis();
  if (!mod.L || axis.Travel() <= 0)
    return;
  // Screen y grows downwards, so the sign is turned to make upward motion raise the value. With a
  // travel of 80, 8 units up add 0.1, or 0.01 in fine mode.
  const double d = axis.horizontal ? dX : -dY;
  const double divisor = axis.Travel() * (mod.C ? kFineFactor : 1.0);
  SetUserValue(GetValue() + d / divisor);
}

void IFaderControl::OnMouseDblClick(int, int, IMouseMod) {
  ResetToDefault(mDefaultValue.Get());
}

void IFaderControl::OnMouseWheel(int, int, IMouseMod mod, float d) {
  StepByWheel(mod, d);
}

void IFaderControl::PromptUserInput() {
  // Anchors the entry field to the handle instead of the whole track.
  OpenTextEntry(&mHandleRECT);
}

IControl* IFaderControl::TextEntryFor(IMouseMod mod, bool doubleClick) {
  // Refusing the double-click here lets the core pass it to OnMouseDblClick, which resets the
  // value.
  return doubleClick ? nullptr : RightClickTextEntry(mod);
}

void IFaderControl::SetValueFromPlug(double value) {
  // Done outside the base's comparison, so a first push that equals the current value is still
  // captured as the default.
  CaptureDefault(&mDefaultValue, value);
  IBitmapControl::SetValueFromPlug(value);
}

// IKnobMultiControl

IKnobMultiControl::IKnobMultiControl(IAudioPlugin* plug, int x, int y, int paramIdx,
                                     const IBitmap* bitmap)
    : IBitmapControl(plug, x, y, paramIdx, bitmap) {}

IControl* IKnobMultiControl::TextEntryFor(IMouseMod mod, bool doubleClick) {
  return doubleClick ? nullptr : RightClickTextEntry(mod);
}

void IKnobMultiControl::OnMouseDrag(int, int, int, int dY, IMouseMod mod) {
  // The divisor below depends on this height, so an empty target area must be turned away first.
  const int height = mTargetRECT.H();
  if (!mod.L || height <= 0)
    return;
  const double gearing = mGearing * (mod.C ? kFineFactor : 1.0);
  // With a height of 50 and a gearing of 4, the full range takes 200 units of motion: 20 units up
  // add 0.1, or 0.01 in fine mode.
  SetUserValue(GetValue() - dY / (height * gearing));
}

void IKnobMultiControl::OnMouseDblClick(int, int, IMouseMod) {
  ResetToDefault(mDefaultValue.Get());
}

void IKnobMultiControl::OnMouseWheel(int, int, IMouseMod mod, float d) {
  StepByWheel(mod, d);
}

void IKnobMultiControl::SetValueFromPlug(double value) {
  CaptureDefault(&mDefaultValue, value);
  IBitmapControl::SetValueFromPlug(value);
}
