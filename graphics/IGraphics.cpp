/*
 * Holds the list of controls and routes input, parameter values and redraws through it. List order
 * is stacking order: drawing runs from front to end and hit testing from end to front, so the
 * control drawn last gets the mouse first. A press captures its control and opens a gesture on the
 * bound parameter; the release, or the next press, closes it. For a redraw, IsDirty first gathers
 * and clears the marks, then Draw paints the gathered area.
 */
#include "graphics/IGraphics.h"

#include "framework/IAudioPlugin.h"
#include "framework/ParamText.h"
#include "graphics/IControl.h"
#include "graphics/IControls.h"

#include <cmath>
#include <memory>

// A frame rate of zero or less falls back to 24.
IGraphics::IGraphics(IAudioPlugin* plug, int width, int height, int fps)
    : mPlug(plug), mDrawBitmap(0, 0), mDrawTarget(&mDrawBitmap), mWidth(width), mHeight(height),
      mFPS(fps > 0 ? fps : 24) {}

IGraphics::~IGraphics() {
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    delete *it;
}

bool IGraphics::WindowIsOpen() {
  return GetWindow() != nullptr;
}

// The index is not checked here; one outside the list, such as -1, makes GetControl return null
// and so means no focus.
void IGraphics::SetKeyboardFocus(int index) {
  mKeyboardFocus = index;
}

// The core owns the control from the call on, also when the list has no room for it.
void IGraphics::AttachControl(IControl* control) {
  // If push_back throws, this holder deletes the control. It lets go only once the list has the
  // pointer.
  std::unique_ptr<IControl> owned(control);
  mControls.push_back(control);
  owned.release();
}

void IGraphics::AttachBackground(IBitmap bitmap) {
  std::unique_ptr<IControl> background(new IBackgroundControl(mPlug, &bitmap));
  // Goes to the front so that it is drawn beneath everything else. This raises the index of each
  // control already attached by one, so indices taken earlier no longer match.
  mControls.insert(mControls.begin(), background.get());
  background.release();
}

IControl* IGraphics::GetControl(int index) const {
  return index >= 0 && index < GetNControls() ? mControls[size_t(index)] : nullptr;
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
  if (!normalized) {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param)
      return;
    value = param->ToNormalized(value);
  }
  // The controls assert a normalised value; whatever the plug-in side passes must not stop it.
  if (std::isnan(value))
    return;
  // The NaN test has to come first, because fmax would turn a NaN into 0.0 and move the controls.
  // Other values are limited: 1.2 becomes 1.0.
  value = std::fmin(std::fmax(value, 0.0), 1.0);
  for (IControl* control : mControls)
    if (control->GetParamIdx() == paramIdx)
      control->SetValueFromPlug(value);
}

void IGraphics::SetAllControlsDirty() {
  for (IControl* control : mControls)
    control->SetDirty(false);
}

void IGraphics::SetFromEnteredText(IControl* control, IParam* param, const char* text) {
  if (!param) {
    control->TextFromTextEntry(text);
    return;
  }
  // A text that holds no value, or the value already set, is no edit: the host hears nothing.
  double value;
  // The order matters: value is set only when the text could be read, so it must not be compared
  // before that.
  if (!ReadParamText(param, text, &value) || value == control->GetValue())
    return;
  const int paramIdx = control->GetParamIdx();
  // The gesture is opened before the control reports the value and closed after it, so the host
  // sees one complete edit.
  if (paramIdx >= 0)
    mPlug->BeginParamGesture(paramIdx, true);
  control->SetValueFromUserInput(value);
  if (paramIdx >= 0)
    mPlug->EndParamGesture(paramIdx, true);
}

bool IGraphics::OpenTextEntryOnPress(IControl* control, IMouseMod mod, bool doubleClick) {
  // The control returned need not be the one that was hit: a value label can name the control
  // whose value it shows.
  IControl* entry = control->TextEntryFor(mod, doubleClick);
  if (!entry)
    return false;
  // The field's commit is the edit and its gesture; the press itself opens none.
  entry->PromptUserInput();
  return true;
}

bool IGraphics::DrawFullFrame(int scale) {
  if (!ApplyScale(scale))
    return false;
  SetAllControlsDirty();
  IRECT area;
  // Called for its effects: it collects the area of all marked controls and clears their marks, so
  // the next scan does not repeat this drawing.
  IsDirty(&area);
  Draw(&area);
  return true;
}

// Adds to the caller's rectangle without resetting it, so pass an empty one to get just the marked
// controls.
bool IGraphics::IsDirty(IRECT* area) {
  bool dirty = false;
  for (IControl* control : mControls) {
    if (control->GetFlags() & kControlDirtyMask) {
      // Cleared before the drawing, so a change that arrives in between sets a new mark and is
      // drawn next time.
      control->SetClean();
      *area = area->Union(control->GetRECT());
      dirty = true;
    }
  }
  const int scale = GetScale();
  // Below full scale the area grows outwards to even coordinates: (5, 7, 9, 12) becomes (4, 6, 10,
  // 12).
  if (scale != kScaleFull) {
    QM_ASSERT(scale == 1, "scale == 1");
    area->L &= ~1;
    area->T &= ~1;
    area->R += area->R & 1;
    area->B += area->B & 1;
  }
  return dirty;
}

void IGraphics::Draw(IRECT* area) {
  mDrawRECT = area;
  // Every visible control that touches the area is drawn, marked or not, because repainting the
  // background there erases the unmarked ones too.
  for (IControl* control : mControls)
    if (!control->IsHidden() && control->GetRECT().Intersects(*area))
      control->Draw(this);
  mDrawRECT = nullptr;
  DrawScreen(area);
}

int IGraphics::HitTest(int x, int y) const {
  for (int i = GetNControls() - 1; i >= 0; --i) {
    IControl* control = mControls[size_t(i)];
    // Hidden and disabled controls are passed over, so the mouse reaches whatever lies beneath
    // them.
    if (control->GetFlags() & (kControlHidden | kControlMouseDisabled))
      continue;
    if (control->IsHit(x, y))
      return i;
  }
  return -1;
}

void IGraphics::ReleaseCapture() {
  IControl* captured = GetControl(mMouseCapture);
  // Ends the capture without calling OnMouseUp; only the open gesture is closed.
  mMouseCapture = -1;
  mMouseX = mMouseY = -1;
  if (captured && captured->GetParamIdx() >= 0)
    mPlug->EndParamGesture(captured->GetParamIdx(), true);
}

void IGraphics::Capture(int index, int x, int y) {
  mMouseCapture = index;
  mMouseX = x;
  mMouseY = y;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod mod) {
  // Closes a gesture whose release never arrived, before another one can open.
  ReleaseCapture();
  const int target = HitTest(x, y);
  if (target < 0)
    return;
  IControl* control = mControls[size_t(target)];
  // Must come before the capture, since a press that opens text entry starts no gesture.
  if (OpenTextEntryOnPress(control, mod, false))
    return;
  Capture(target, x, y);
  // Opened before the control sees the press, because its handler may report a value at once.
  if (control->GetParamIdx() >= 0)
    mPlug->BeginParamGesture(control->GetParamIdx(), true);
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod mod) {
  if (IControl* captured = GetControl(mMouseCapture)) {
    // The capture is dropped before the handler runs, but the gesture stays open until after it,
    // so a value reported on release still belongs to the edit.
    mMouseCapture = -1;
    mMouseX = mMouseY = -1;
    captured->OnMouseUp(x, y, mod);
    if (captured->GetParamIdx() >= 0)
      mPlug->EndParamGesture(captured->GetParamIdx(), true);
    return;
  }
  const int target = HitTest(x, y);
  mMouseCapture = -1;
  mMouseX = mMouseY = -1;
  if (target >= 0)
    mControls[size_t(target)]->OnMouseUp(x, y, mod);
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod mod) {
  IControl* captured = GetControl(mMouseCapture);
  if (!captured || (x == mMouseX && y == mMouseY))
    return;
  const int dX = x - mMouseX;
  const int dY = y - mMouseY;
  // The position moves on with each event, so the deltas add up to the whole motion without
  // counting any part twice.
  mMouseX = x;
  mMouseY = y;
  captured->OnMouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod mod) {
  ReleaseCapture();
  const int target = HitTest(x, y);
  if (target < 0)
    return false;
  IControl* control = mControls[size_t(target)];
  if (OpenTextEntryOnPress(control, mod, true))
    return false;
  const int paramIdx = control->GetParamIdx();
  if (paramIdx >= 0)
    mPlug->BeginParamGesture(paramIdx, true);
  // Here the double-click acts as a press: the capture stays and the gesture remains open until
  // the release. Only this path returns true.
  if ((control->GetFlags() & kControlDblAsClick) || mod.R) {
    Capture(target, x, y);
    control->OnMouseDown(x, y, mod);
    return true;
  }
  control->OnMouseDblClick(x, y, mod);
  if (paramIdx >= 0)
    mPlug->EndParamGesture(paramIdx, true);
  return false;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod mod, float delta) {
  // During a capture the wheel goes to the captured control, even with the pointer over another
  // one.
  IControl* control = GetControl(mMouseCapture);
  if (!control)
    control = GetControl(HitTest(x, y));
  if (!control)
    return;
  const int paramIdx = control->GetParamIdx();
  if (paramIdx < 0) {
    control->OnMouseWheel(x, y, mod, delta);
    return;
  }
  // A wheel has no release to end an edit, so the timed pair of calls is used in place of the
  // ordinary gesture.
  mPlug->BeginTimedGesture(paramIdx);
  control->OnMouseWheel(x, y, mod, delta);
  mPlug->EndTimedGesture(paramIdx);
}

void IGraphics::OnMouseOver(int x, int y, IMouseMod mod) {
  QM_ASSERT(mHandleMouseOver == true, "mHandleMouseOver == true");
  int target = GetControl(mMouseCapture) ? mMouseCapture : HitTest(x, y);
  if (target < 0)
    return;
  mMouseX = x;
  mMouseY = y;
  // The newly entered control is told before the one that was left.
  mControls[size_t(target)]->OnMouseOver(x, y, mod);
  if (mMouseOver >= 0 && mMouseOver != target)
    if (IControl* left = GetControl(mMouseOver))
      left->OnMouseOut();
  mMouseOver = target;
}

bool IGraphics::OnKeyDown(int x, int y, IMouseMod mod, int key) {
  IControl* focused = GetControl(mKeyboardFocus);
  return focused && focused->OnKeyDown(x, y, mod, key);
}

bool IGraphics::OnKeyUp(int x, int y, IMouseMod mod, int key) {
  IControl* focused = GetControl(mKeyboardFocus);
  return focused && focused->OnKeyUp(x, y, mod, key);
}
