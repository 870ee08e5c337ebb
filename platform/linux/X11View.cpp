/*
 * Runs the editor's child window inside the host's X11 window, on a display connection of its own.
 * Open builds the connection, the window and the surface, then asks the host for a timer and a
 * watch on the connection's descriptor. Both callbacks drain the X event queue under an error trap
 * and turn events into calls on the graphics core; the core's drawing is started by the tick
 * alone. The core works in full-scale units and the window in pixels, and Scale() is the shift
 * between them. While a text field is open it receives the keys and the clicks inside its frame,
 * and its picture is put over the core's bitmap, never into it.
 */
#include "platform/linux/X11View.h"

#include "framework/IAudioPlugin.h"
#include "framework/IParam.h"
#include "graphics/IControl.h"
#include "platform/linux/IGraphicsLinux.h"
#include "platform/linux/X11ErrorTrap.h"
#include "platform/linux/X11Surface.h"
#include "platform/linux/XSettings.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr unsigned long kDefaultDoubleClickMs = 400;
// The field's size in points when the request does not give the control's extent.
constexpr int kEntryWidthPoints = 42;
constexpr int kEntryHeightPoints = 21;
constexpr int kEntryFontPoints = 11;
// The caret blinks at about one change per half second of ticks.
constexpr int kBlinkTicksDivisor = 2;

// StructureNotifyMask brings the DestroyNotify by which the view learns that its window is gone,
// and FocusChangeMask the FocusOut that ends text entry.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

// The visual whose pixels are the raster kit's words: TrueColor with red, green and blue in
// bits 16-23, 8-15 and 0-7.
bool MatchesRasterPixels(const Visual* visual, int depth) {
  return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// The UTF-8 text of what a key types: Latin-1 and Unicode keysyms, the keypad's characters.
void TypedText(KeySym keysym, char* out, size_t size) {
  // Stays 0 for keys that type nothing, such as the arrows, and then gives an empty string.
  unsigned long cp = 0;
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    cp = '0' + (keysym - XK_KP_0);
  else if (keysym == XK_KP_Decimal)
    cp = '.';
  else if (keysym == XK_KP_Separator)
    cp = ',';
  else if (keysym == XK_KP_Add)
    cp = '+';
  else if (keysym == XK_KP_Subtract)
    cp = '-';
  else if (keysym == XK_KP_Multiply)
    cp = '*';
  else if (keysym == XK_KP_Divide)
    cp = '/';
  else if (keysym == XK_KP_Space)
    cp = ' ';
  else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    cp = keysym;
  else if ((keysym & 0xFF000000) == 0x01000000)
    cp = keysym & 0x00FFFFFF;
  // Surrogates and values above 0x10FFFF have no UTF-8 form. The size test leaves room for the
  // longest result, four bytes and the NUL; out must hold at least one byte even when it fails.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || size < 5) {
    out[0] = 0;
    return;
  }
  char* p = out;
  // Keysym 0x010020AC, for example, gives code point 0x20AC and takes the three-byte branch: E2 82
  // AC.
  if (cp < 0x80) {
    *p++ = char(cp);
  } else if (cp < 0x800) {
    *p++ = char(0xC0 | (cp >> 6));
    *p++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = char(0xE0 | (cp >> 12));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  } else {
    *p++ = char(0xF0 | (cp >> 18));
    *p++ = char(0x80 | ((cp >> 12) & 0x3F));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  }
  *p = 0;
}

// Full-scale units to window pixels: left and top down, right and bottom up.
RasterRect PixelsOf(const IRECT& area, int scale) {
  // At scale 1 round is 1: units 3 to 7 become pixels 1 to 4, which cover units 2 to 8, so no
  // touched pixel is missed. At scale 0 the rectangle is unchanged.
  const int round = (1 << scale) - 1;
  return RasterRect{area.L >> scale, area.T >> scale, (area.R + round) >> scale,
                    (area.B + round) >> scale};
}

} // namespace

X11View::X11View(IGraphicsLinux* graphics, Display* display, Window parent, IEditorHost* host)
    : mGraphics(graphics), mDisplay(display), mParent(parent), mHost(host),
      mClicks(DesktopDoubleClickTime(display, kDefaultDoubleClickMs)) {}

// The view owns the connection from its construction on, so each later return of null cleans up
// through the destructor, which undoes just the steps that were reached.
std::unique_ptr<X11View> X11View::Open(IGraphicsLinux* graphics, Window parent, IEditorHost* host) {
  if (!graphics || parent == 0)
    return nullptr;
  // With a connection of its own the view has its own event queue, and the error trap can tell its
  // errors from the host's by the Display pointer.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (host)
      host->LogEditorProblem("the editor cannot connect to the X server");
    return nullptr;
  }
  std::unique_ptr<X11View> view(new X11View(graphics, display, parent, host));
  const int scale = view->Scale();
  // The window is sized in pixels: a 1600 by 1054 editor at scale 1 gets a window of 800 by 527.
  if (!view->CreateWindow(graphics->GetWidth() >> scale, graphics->GetHeight() >> scale))
    return nullptr;

  // A frame rate that is not positive falls back to 24, which makes the timer period 1000 / 24 =
  // 41 ms.
  const int fps = graphics->GetFPS() > 0 ? graphics->GetFPS() : 24;
  if (host) {
    // Without its timer the window would never be drawn.
    view->mTimerStarted = host->StartEditorTimer(uint32_t(1000 / fps), view.get());
    if (!view->mTimerStarted)
      return nullptr;
    // A refused watch is no failure: each tick drains the queue as well, so input then waits for
    // the next tick at most.
    view->mFdWatched = host->WatchEditorFd(ConnectionNumber(display), view.get());
  }
  // The new window has no content yet, so the first tick must draw all of it.
  graphics->SetAllControlsDirty();
  return view;
}

bool X11View::CreateWindow(int width, int height) {
  X11ErrorTrap trap(mDisplay);
  XWindowAttributes parentAttributes;
  // This call waits for the server's answer, so an error about the parent is already counted here
  // without a Sync.
  if (!XGetWindowAttributes(mDisplay, mParent, &parentAttributes) || trap.Errors()) {
    Problem("the host's parent window does not exist");
    return false;
  }
  const int screen = XScreenNumberOfScreen(parentAttributes.screen);
  Visual* visual;
  int depth;
  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel;
  attributes.event_mask = kEventMask;
  attributes.background_pixmap = None; // every exposed pixel is ours to put
  // A window whose depth differs from its parent's needs a border pixel of its own; the default,
  // copying the parent's border, would be a BadMatch error.
  attributes.border_pixel = 0;
  if (MatchesRasterPixels(parentAttributes.visual, parentAttributes.depth)) {
    visual = parentAttributes.visual;
    depth = parentAttributes.depth;
  } else {
    XVisualInfo info;
    if (!XMatchVisualInfo(mDisplay, screen, 24, TrueColor, &info) ||
        !MatchesRasterPixels(info.visual, info.depth)) {
      Problem("the X server offers no 24-bit TrueColor visual");
      return false;
    }
    visual = info.visual;
    depth = info.depth;
    // The default colormap is the parent's, which the server accepts only for the same visual;
    // another visual needs its own. The destructor frees it.
    mColormap = XCreateColormap(mDisplay, mParent, visual, AllocNone);
    attributes.colormap = mColormap;
    mask |= CWColormap;
  }
  mWindow = XCreateWindow(mDisplay, mParent, 0, 0, unsigned(width), unsigned(height), 0, depth,
                          InputOutput, visual, mask, &attributes);
  // Xlib makes up the window id on the client side, so it is non-zero even when the server
  // refuses; only the round trip tells. Clearing mWindow keeps the destructor from destroying a
  // window that never existed.
  if (!mWindow || trap.Sync()) {
    Problem("the editor window cannot be made in the host's window");
    mWindow = 0;
    return false;
  }
  mSurface = std::make_unique<X11Surface>(mDisplay, mWindow, visual, depth, true);
  XMapWindow(mDisplay, mWindow);
  // A refused shared memory attach was counted by the surface's own inner trap, so it does not
  // fail the opening; the surface then uses the plain protocol.
  if (!mSurface->Ready() || trap.Sync()) {
    Problem("the editor window cannot be drawn into");
    return false;
  }
  return true;
}

// An open field is dropped without committing its text. The host's timer and watch are ended
// before the connection closes, because both call back into code that uses it.
X11View::~X11View() {
  mParamEditView.reset();
  if (mHost && mTimerStarted)
    mHost->StopEditorTimer();
  if (mHost && mFdWatched)
    mHost->UnwatchEditorFd();
  {
    // The host may have destroyed its window, and ours with it, before closing the editor.
    X11ErrorTrap trap(mDisplay);
    // The surface goes first: its destructor frees the graphics context and detaches the segment
    // over this connection.
    mSurface.reset();
    if (mWindow && !mWindowDestroyed)
      XDestroyWindow(mDisplay, mWindow);
    if (mColormap)
      XFreeColormap(mDisplay, mColormap);
    // Errors of the teardown must arrive while the trap still stands. The trap may outlive the
    // connection, as its destructor only puts the previous handler back.
    trap.Sync();
    XCloseDisplay(mDisplay);
  }
}

bool X11View::UsesShm() const {
  return mSurface && mSurface->UsesShm();
}

int X11View::Scale() const {
  return mGraphics ? mGraphics->GetScale() : kScaleHalf;
}

void X11View::Problem(const char* what) {
  if (mHost)
    mHost->LogEditorProblem(what);
}

// Handles input without waiting for the timer; controls that become dirty through it are drawn by
// the next tick.
void X11View::OnHostFd() {
  X11ErrorTrap trap(mDisplay);
  DrainEvents();
}

// Events, scale, file prompt and plug-in come before the drawing, so that what they change shows
// on the same tick.
void X11View::Tick() {
  if (!mGraphics)
    return;
  X11ErrorTrap trap(mDisplay);
  DrainEvents();
  // Tested again because a DestroyNotify may have been among the events just handled.
  if (!mGraphics || mWindowDestroyed)
    return;
  SwitchScale();
  // The file chooser's program runs beside the host's loop; its end completes the selector.
  mGraphics->PollFilePrompt();
  // After the prompt: a file it picked is read on this tick, whether or not the host ever calls
  // back on its main thread.
  mGraphics->GetPlug()->OnEditorTick();
  IRECT area;
  if (mGraphics->IsDirty(&area)) {
    mGraphics->Draw(&area);
    mDrawnOnce = true;
  }
  CountDown();
  // Once per window: an error that repeats would otherwise fill the host's log 24 times a second.
  if (trap.Errors() && !mErrorLogged) {
    mErrorLogged = true;
    Problem("the X server reported an error while the editor drew");
  }
}

void X11View::SwitchScale() {
  const int wanted = mGraphics->GetWantedScale();
  if (wanted == mGraphics->GetAppliedScale())
    return;
  // Recorded before ApplyScale, so that a scale it turns down is not tried again on every tick,
  // only after the wanted scale has changed.
  mGraphics->SetAppliedScale(wanted);
  if (!mGraphics->ApplyScale(wanted))
    return;
  // The field's place and font belong to the old scale.
  EndUserInput();
  // Read again, since ApplyScale has changed it; the size in pixels follows from the new value and
  // is also what the host is asked for.
  const int scale = Scale();
  const int width = mGraphics->GetWidth() >> scale, height = mGraphics->GetHeight() >> scale;
  XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
  mGraphics->SetAllControlsDirty();
  mGraphics->UpdateTooltips();
  mGraphics->GetPlug()->RequestEditorResize(width, height);
}

// The timers count ticks and 0 means off: a timer set to 3 runs 2, 1, 0 and fires on the third
// call, once.
void X11View::CountDown() {
  if (mParamChangeTimer != 0 && --mParamChangeTimer == 0)
    mGraphics->GetPlug()->FlushTimedGesture(true);
  // This commit leaves the field open; the timer stays off until the next edit sets it again.
  if (mAutoCommitTimer != 0 && --mAutoCommitTimer == 0 && mParamEditView)
    CommitUserInput();
  // At 24 frames per second the caret changes every 24 / 2 = 12 ticks, about 492 ms with a 41 ms
  // timer.
  if (mParamEditView && ++mBlinkTicks >= std::max(1, mGraphics->GetFPS() / kBlinkTicksDivisor)) {
    mBlinkTicks = 0;
    mParamEditView->Blink();
    PutTextEntry();
  }
}

void X11View::DrainEvents() {
  // Events read by an earlier round trip wait in the queue without making the descriptor
  // readable, so the queue is emptied whatever woke us.
  while (mGraphics && XPending(mDisplay) > 0) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
}

void X11View::HandleEvent(XEvent& event) {
  if (event.xany.window != mWindow)
    return;
  switch (event.type) {
  case Expose: {
    // Before the first tick has drawn, the bitmap may be stale; the tick puts all of it.
    if (!mDrawnOnce)
      break;
    const XExposeEvent& e = event.xexpose;
    const RasterRect exposed{e.x, e.y, e.x + e.width, e.y + e.height};
    // The bitmap still holds the last drawing, so nothing is redrawn. It does not hold the text
    // field, which must be put again on top.
    mSurface->Put(*mGraphics->GetDrawBitmap(), exposed);
    if (mParamEditView)
      PutTextEntry();
    break;
  }
  case ButtonPress:
    HandleButtonPress(event);
    break;
  case ButtonRelease:
    HandleButtonRelease(event);
    break;
  case MotionNotify:
    HandleMotion(event);
    break;
  case KeyPress:
  case KeyRelease:
    HandleKey(event);
    break;
  // Focus changes caused by a keyboard grab carry another mode than NotifyNormal, and a move to a
  // child window has the detail NotifyInferior; neither closes the field.
  case FocusOut:
    // Focus given to something else ends editing as the field's own end of editing does.
    if (mParamEditView && event.xfocus.mode == NotifyNormal &&
        event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer) {
      // The commit must come first: EndUserInput drops the text and forgets the control and
      // parameter it belongs to.
      CommitUserInput();
      EndUserInput();
      mGraphics->SetAllControlsDirty();
    }
    break;
  case DestroyNotify:
    // From here on nothing is put on screen, ticks stop after draining events, and the destructor
    // leaves the window alone.
    mWindowDestroyed = true;
    break;
  default:
    break;
  }
}

void X11View::HandleButtonPress(const XEvent& pressed) {
  const XButtonEvent& event = pressed.xbutton;
  const int scale = Scale();
  // Pixel 100 at scale 1 is unit 200 for the core. The field's frame is in window pixels, so it is
  // tested with the unshifted position.
  const int x = event.x << scale, y = event.y << scale;
  IMouseMod mod = ModifiersFromState(event.state);
  // Keys follow the pointer into the editor; untaken ones go back to the host.
  if (event.button == Button1 || event.button == Button3)
    XSetInputFocus(mDisplay, mWindow, RevertToParent, event.time);
  switch (event.button) {
  case Button1:
    if (mParamEditView && mParamEditView->Contains(event.x, event.y)) {
      mParamEditView->PlaceCaret(event.x);
      PutTextEntry();
      return;
    }
    // A left press outside the field closes it without committing, then goes on to the core as an
    // ordinary press. A right press outside closes it too but goes no further.
    if (mParamEditView)
      EndUserInput();
    // X reports the state from before the press, without the button itself, and ModifiersFromState
    // sets no button bits, so the bit is set here.
    mod.L = true;
    if (mClicks.Press(event.time, event.x, event.y))
      mGraphics->OnMouseDblClick(x, y, mod);
    else
      mGraphics->OnMouseDown(x, y, mod);
    return;
  case Button3:
    // A right press between two left ones keeps them from counting as a double-click.
    mClicks.Forget();
    if (mParamEditView) {
      if (!mParamEditView->Contains(event.x, event.y))
        EndUserInput();
      return;
    }
    mod.R = true;
    mGraphics->OnMouseDown(x, y, mod);
    return;
  case Button4:
  // X reports the wheel as presses of buttons 4 (up) and 5 (down), one for each step. Their
  // releases are dropped in HandleButtonRelease.
  case Button5:
    if (!mGraphics->GetEnableMouseWheel())
      return;
    mod.W = true;
    mGraphics->OnMouseWheel(x, y, mod, event.button == Button4 ? 1.0f : -1.0f);
    return;
  default:
    return;
  }
}

void X11View::HandleButtonRelease(const XEvent& released) {
  const XButtonEvent& event = released.xbutton;
  if (event.button != Button1 && event.button != Button3)
    return;
  if (mParamEditView && mParamEditView->Contains(event.x, event.y))
    return;
  const int scale = Scale();
  mGraphics->OnMouseUp(event.x << scale, event.y << scale, ModifiersFromState(event.state));
}

void X11View::HandleMotion(const XEvent& moved) {
  // Only the latest position of a run of motion matters; a press or release ends the run.
  XMotionEvent event = moved.xmotion;
  XEvent next;
  // QueuedAlready counts only events already read, so the loop never waits. Peeking first leaves
  // an event that ends the run in its place in the queue.
  while (XEventsQueued(mDisplay, QueuedAlready) > 0) {
    XPeekEvent(mDisplay, &next);
    if (next.type != MotionNotify || next.xmotion.window != mWindow)
      break;
    XNextEvent(mDisplay, &next);
    event = next.xmotion;
  }
  const int scale = Scale();
  const int x = event.x << scale, y = event.y << scale;
  IMouseMod mod = ModifiersFromState(event.state);
  if (event.state & (Button1Mask | Button3Mask)) {
    mod.L = (event.state & Button1Mask) != 0;
    // With both buttons held the drag counts as a left one.
    mod.R = !mod.L;
    mGraphics->OnMouseDrag(x, y, mod);
  } else if (mGraphics->GetHandleMouseOver()) {
    mGraphics->OnMouseOver(x, y, mod);
  }
}

void X11View::HandleKey(XEvent& keyEvent) {
  XKeyEvent& event = keyEvent.xkey;
  if (mParamEditView) {
    // While the field is open key releases are swallowed, neither handled nor passed to the host.
    if (event.type == KeyPress)
      HandleTextEntryKey(keyEvent);
    return;
  }
  // Index 0 gives the keysym without modifiers, the form KeyValueFromKeysym expects; Shift and the
  // others travel in mod.
  const int key = KeyValueFromKeysym(XLookupKeysym(&event, 0));
  if (key == 0 || mGraphics->GetKeyboardFocus() < 0) {
    ForwardKeyToHost(keyEvent);
    return;
  }
  const int scale = Scale();
  const int x = event.x << scale, y = event.y << scale;
  const IMouseMod mod = ModifiersFromState(event.state);
  const bool taken = event.type == KeyPress ? mGraphics->OnKeyDown(x, y, mod, key)
                                            : mGraphics->OnKeyUp(x, y, mod, key);
  if (!taken)
    ForwardKeyToHost(keyEvent);
}

void X11View::HandleTextEntryKey(XEvent& keyEvent) {
  KeySym keysym = NoSymbol;
  char latin1[8];
  // Called for the keysym with the modifiers applied. The Latin-1 text is not used, since
  // TypedText makes UTF-8 from the keysym.
  XLookupString(&keyEvent.xkey, latin1, sizeof latin1, &keysym, nullptr);
  char typed[8];
  TypedText(keysym, typed, sizeof typed);
  switch (mParamEditView->OnKey(keysym, typed)) {
  case TextEntryField::KeyResult::kCommit:
    CommitUserInput();
    EndUserInput();
    mGraphics->SetAllControlsDirty();
    return;
  case TextEntryField::KeyResult::kCancel:
    EndUserInput();
    return;
  case TextEntryField::KeyResult::kEdited:
    // Each edit restarts the countdown, so the text is committed once typing has paused for the
    // whole delay. Moving the caret does not restart it.
    if (mAutoCommitDelay != 0)
      mAutoCommitTimer = mAutoCommitDelay;
    PutTextEntry();
    return;
  case TextEntryField::KeyResult::kMoved:
    PutTextEntry();
    return;
  case TextEntryField::KeyResult::kIgnored:
    return;
  }
}

void X11View::ForwardKeyToHost(const XEvent& keyEvent) {
  XKeyEvent event = keyEvent.xkey;
  // The window sits at (0, 0) of its parent without a border, so the event's coordinates hold for
  // the parent too.
  event.window = mParent;
  event.subwindow = None;
  event.send_event = True;
  XSendEvent(mDisplay, mParent, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
             reinterpret_cast<XEvent*>(&event));
  // Sends the key at once instead of leaving it in the output buffer until a later request.
  XFlush(mDisplay);
}

void X11View::PutArea(const IRECT& area) {
  if (!mGraphics || mWindowDestroyed)
    return;
  const RasterRect pixels = PixelsOf(area, Scale());
  mSurface->Put(*mGraphics->GetDrawBitmap(), pixels);
  // The put has just covered any part of the field inside the area, so the field goes on top
  // again. Edges that merely touch do not count as overlap.
  if (mParamEditView) {
    const RasterRect& f = mParamEditView->GetFrame();
    if (f.left < pixels.right && pixels.left < f.right && f.top < pixels.bottom &&
        pixels.top < f.bottom)
      PutTextEntry();
  }
}

bool X11View::PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags,
                              const IText* style, IColor background, int delay) {
  // One field at a time: a request while another is open is refused and leaves that one as it is.
  if (!control || mParamEditView || !mGraphics)
    return false;
  char text[1024] = "";
  if (param)
    param->GetDisplayText(text, sizeof text);
  else
    control->GetTextForUserInput(text, sizeof text);
  const IRECT& r = rect ? *rect : *control->GetTargetRECT();

  // The placement in points, then points to pixels: one at half scale, two at full scale.
  int left, width, bottom, height;
  // Bit 0 takes the width from the rectangle. Without it the field is centred: L 100 and R 300
  // give (200 - 42) / 2 = 79, so it spans 79 to 121 points around 100.
  if (flags & 1) {
    left = r.L >> 1;
    width = (r.R - r.L) >> 1;
  } else {
    left = (((r.L + r.R) >> 1) - kEntryWidthPoints) / 2;
    width = kEntryWidthPoints;
  }
  // Bit 1 does the same for the height, with the bottom as the anchor: T 100 and B 140 give (120 +
  // 21) / 2 = 70 and so a top of 49.
  if (flags & 2) {
    height = (r.B - r.T) >> 1;
    bottom = (r.T >> 1) + height;
  } else {
    bottom = (((r.T + r.B) >> 1) + kEntryHeightPoints) / 2;
    height = kEntryHeightPoints;
  }
  const int ppp = 2 >> Scale();
  const RasterRect frame{left * ppp, (bottom - height) * ppp, (left + width) * ppp, bottom * ppp};

  IText defaultStyle(0, IColor(0), "Arial");
  const IText& s = style ? *style : defaultStyle;
  QM_ASSERT(s.mAlign >= 0 && s.mAlign < 3, "pFont->mAlign >= 0 && pFont->mAlign < 3");
  SystemFontRequest request;
  request.face = s.mFont ? s.mFont : "Arial";
  // Sizes are in full-scale units, two to a point: 24 becomes 12 points, which is 24 pixels at
  // full scale and 12 at half.
  const int points = s.mSize < 2 ? kEntryFontPoints : s.mSize >> 1;
  request.height = points * ppp;
  SystemFont* systemFont = CreateSystemFont(request);
  if (s.mSize >= 2 && systemFont) {
    // One correction pass, so that the line comes close to the asked size.
    const int lineHeight = systemFont->GetLineHeight() + 1;
    if (lineHeight != request.height) {
      // Scales the request by asked over measured: 24 asked and 28 measured give 24 * 24 / 28 =
      // 20.57, rounded to 21. It never goes below 2.
      request.height = std::max(2, int(double(request.height) * request.height / lineHeight + 0.5));
      delete systemFont;
      systemFont = CreateSystemFont(request);
    }
  }
  // Covers a failure of either creation, the first or the corrected one.
  if (!systemFont) {
    Problem("no font for the text field");
    return false;
  }
  auto font = std::make_unique<RasterCachedFont>();
  // From here the cached font owns the system font and deletes it when the field goes.
  font->SetFont(systemFont, kRasterFontOwnsFont | kRasterFontSystemText);

  TextEntryLook look;
  // A colour value of 0 counts as not given: the text falls back to opaque black and the
  // background to opaque white.
  look.textColour = s.mColor.value ? s.mColor.value : 0xFF000000;
  look.background = background.value ? background.value : 0xFFFFFFFF;
  look.align = s.mAlign;
  look.pixelsPerPoint = ppp;
  mParamEditView = std::make_unique<TextEntryField>(frame, text, look, std::move(font));
  mAutoCommitTimer = 0;
  // Milliseconds to ticks: 500 at 24 frames per second gives 12. A delay under one tick, such as
  // 41, gives 0 and so no automatic commit. The 64-bit product cannot overflow.
  mAutoCommitDelay = int(int64_t(delay) * mGraphics->GetFPS() / 1000);
  // Neither pointer is owned; both must stay valid until EndUserInput clears them.
  mEdControl = control;
  mEdParam = param;
  mBlinkTicks = 0;
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  PutTextEntry();
  return true;
}

// Hands the text over and leaves the field open; callers that are done with it call EndUserInput
// next.
void X11View::CommitUserInput() {
  if (!mParamEditView || !mGraphics)
    return;
  mGraphics->SetFromEnteredText(mEdControl, mEdParam, mParamEditView->GetText().c_str());
}

void X11View::EndUserInput() {
  if (!mParamEditView)
    return;
  // A copy, because GetFrame returns a reference into the field that the next line deletes.
  const RasterRect frame = mParamEditView->GetFrame();
  mParamEditView.reset();
  mEdControl = nullptr;
  mEdParam = nullptr;
  mAutoCommitTimer = 0;
  mAutoCommitDelay = 0;
  RestoreUnderTextEntry(frame);
}

void X11View::PutTextEntry() {
  if (!mParamEditView || mWindowDestroyed)
    return;
  const RasterRect& frame = mParamEditView->GetFrame();
  // The field is drawn into a picture of its own, so the core's bitmap stays as it was and can be
  // put back when the field closes.
  RasterMemBitmap picture(frame.right - frame.left, frame.bottom - frame.top);
  mParamEditView->Draw(&picture);
  mSurface->PutAt(picture, RasterRect{0, 0, picture.GetWidth(), picture.GetHeight()}, frame.left,
                  frame.top);
}

void X11View::RestoreUnderTextEntry(const RasterRect& frame) {
  // Before the first drawing the bitmap may be stale, and the first tick puts the whole window
  // anyway.
  if (mGraphics && !mWindowDestroyed && mDrawnOnce)
    mSurface->Put(*mGraphics->GetDrawBitmap(), frame);
}
