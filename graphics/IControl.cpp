/*
 * Gives controls their default behaviour: input, drawing and value storage do nothing until a
 * derived class overrides them, while marking, reporting and text entry work as they are. A new
 * value from the plug-in or from typed text goes through SetValue and then SetDirty, whose
 * argument decides whether the plug-in is told. A class that holds a value must override SetValue
 * and GetValue together, since the comparisons and reports here read GetValue.
 */
#include "graphics/IControl.h"

#include "framework/IAudioPlugin.h"
#include "graphics/IGraphics.h"

IControl::IControl(IAudioPlugin* plug, int paramIdx, IRECT rect, uint32_t flags)
    : mPlug(plug), mParamIdx(paramIdx), mFlags(flags), mRECT(rect) {}

void IControl::OnMouseDown(int, int, IMouseMod) {}
void IControl::OnMouseUp(int, int, IMouseMod) {}
void IControl::OnMouseDrag(int, int, int, int, IMouseMod) {}
void IControl::OnMouseDblClick(int, int, IMouseMod) {}
void IControl::OnMouseWheel(int, int, IMouseMod, float) {}
bool IControl::OnKeyDown(int, int, IMouseMod, int) {
  return false;
}
bool IControl::OnKeyUp(int, int, IMouseMod, int) {
  return false;
}
void IControl::OnMouseOver(int, int, IMouseMod) {}
void IControl::OnMouseOut() {}
void IControl::Draw(IGraphics*) {}

IGraphics* IControl::GetGUI() const {
  // A control without a plug-in has no graphics core, so callers test the result.
  return mPlug ? IGraphics::FromEditor(mPlug->GetGraphics()) : nullptr;
}

void IControl::PromptUserInput() {
  OpenTextEntry(nullptr);
}

void IControl::OpenTextEntry(const IRECT* rect) {
  IGraphics* graphics = GetGUI();
  // A non-null core also proves that mPlug is set, which the call below relies on.
  if (mParamIdx < 0 || !graphics)
    return;
  IColor background;
  graphics->PromptUserInput(this, mPlug->GetParam(mParamIdx), rect, 0, nullptr, background, 0, 0,
                            0);
  // Set directly instead of through SetDirty, so this neither reports a value nor depends on the
  // hidden flag.
  SetFlags(kControlDirtyMask);
}

IControl* IControl::TextEntryFor(IMouseMod, bool) {
  return nullptr;
}

IControl* IControl::RightClickTextEntry(IMouseMod mod) {
  return mod.R && mParamIdx >= 0 && !(GetFlags() & kControlNoTextEntry) ? this : nullptr;
}

void IControl::SetValueFromPlug(double value) {
  QM_ASSERT(value >= 0.0 && value <= 1.0, "value >= 0.0 && value <= 1.0");
  // An equal value ends here. This also stops the round trip of a linked control, whose own report
  // comes back to it through SetParameterFromPlug.
  if (GetValue() != value) {
    SetValue(value);
    // The plug-in already has this value, so it is not reported back.
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value) {
  QM_ASSERT(value >= 0.0 && value <= 1.0, "value >= 0.0 && value <= 1.0");
  if (GetValue() != value) {
    SetValue(value);
    SetDirty(true);
  }
}

void IControl::SetValue(double) {}
double IControl::GetValue() const {
  return 0.0;
}
IRECT* IControl::GetTargetRECT() {
  return &mRECT;
}
void IControl::SetTargetArea(IRECT) {}

void IControl::Hide(bool hide) {
  if (hide)
    SetFlags(kControlHidden);
  else
    ClearFlags(kControlHidden);
  // SetDirty does not mark a hidden control, so the mark is set directly; without it the area
  // would not be redrawn and the control would stay visible.
  SetFlags(kControlDirtyMask);
  SetDirty(false);
}

void IControl::GrayOut(bool gray) {
  // The second flag takes the control out of the core's hit test, so a greyed control gets no new
  // presses.
  if (gray)
    SetFlags(kControlGrayed | kControlMouseDisabled);
  else
    ClearFlags(kControlGrayed | kControlMouseDisabled);
  SetDirty(false);
}

bool IControl::IsHit(int x, int y) {
  return mRECT.Contains(x, y);
}

void IControl::SetDirty(bool push) {
  // Hiding suppresses only the mark; a hidden control still reports its value below.
  if (!IsHidden())
    SetFlags(kControlDirty);
  if (!push || mParamIdx < 0 || !mPlug)
    return;
  const double value = GetValue();
  mPlug->SetParamFromEditor(mParamIdx, value);
  // Passes the edit to the other controls bound to the same parameter. They take it as a plug-in
  // value and do not report it again.
  if (GetFlags() & kControlLinked)
    if (IGraphics* graphics = GetGUI())
      graphics->SetParameterFromPlug(mParamIdx, value, true);
}

void IControl::SetClean() {
  ClearFlags(kControlDirtyMask);
}
void IControl::Clamp(double, double) {}
void IControl::SetTooltip(const char*) {}
const char* IControl::GetTooltip() {
  return nullptr;
}
void IControl::Rescale(IGraphics*) {}
void IControl::TextFromTextEntry(const char*) {}

char* IControl::GetTextForUserInput(char* buf, int bufSize) {
  QM_ASSERT(bufSize >= 1, "bufSize >= 1");
  buf[0] = '\0';
  return buf;
}
