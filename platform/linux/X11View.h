#pragma once
// The editor's window on X11: a child of the host's window with a display connection of its own,
// the bridge between X events and the graphics core, the redraw tick, the inline text field and
// the two countdowns (wheel gesture, text auto-commit). It runs on the host's main thread only,
// driven by the host's timer and its watch of the connection; it starts no thread.

#include "framework/IEditorHost.h"
#include "graphics/IGraphicsStructs.h"
#include "platform/linux/TextEntryField.h"
#include "platform/linux/X11Input.h"

#include <memory>

class IControl;
class IGraphicsLinux;
class IParam;
class X11Surface;

// Xlib's own declarations, repeated so that its macros stay out of every file that includes this.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long Colormap;
union _XEvent;

class X11View final : public IEditorHostClient {
public:
  // Main thread: a mapped child of parent at the size of the core's scale, or null when there is
  // no display, the parent is no window, or the window cannot be made. host may be null: the
  // caller then calls Tick itself.
  static std::unique_ptr<X11View> Open(IGraphicsLinux* graphics, Window parent, IEditorHost* host);
  // Main thread: ends text entry, stops the host's timer and watch, destroys the window (if the
  // host has not already) and closes the connection. The plug-in is not called.
  ~X11View();
  X11View(const X11View&) = delete;
  X11View& operator=(const X11View&) = delete;

  Window GetWindow() const { return mWindow; }
  Display* GetDisplay() const { return mDisplay; }
  bool UsesShm() const;

  // Main thread: one tick of the editor's timer: events, scale switch, idle hook, redraw of the
  // dirty area, countdowns.
  void Tick();
  // Main thread: handles every event queued on the connection.
  void DrainEvents();
  // Main thread: copies the area (full-scale units) of the core's draw bitmap to the window.
  void PutArea(const IRECT& area);

  // Main thread, plug-in lock held.
  void SetParamChangeTimer(int ticks) { mParamChangeTimer = ticks; }
  void CancelParamChangeTimer() { mParamChangeTimer = 0; }

  // Main thread: opens the text field over rect (the control's target area when null); false
  // when control is null or a field is open.
  bool PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags,
                       const IText* style, IColor background, int delay);
  // Main thread: applies the field's text; the field stays open.
  void CommitUserInput();
  // Main thread: closes the field without applying anything.
  void EndUserInput();
  bool TextEntryOpen() const { return mParamEditView != nullptr; }
  const TextEntryField* GetTextEntry() const { return mParamEditView.get(); }

  // Main thread, from the host's timer.
  void OnHostTimer() override { Tick(); }
  // Main thread, from the host's watch of the connection.
  void OnHostFd() override;

private:
  X11View(IGraphicsLinux* graphics, Display* display, Window parent, IEditorHost* host);
  bool CreateWindow(int width, int height);
  // Each handler takes the event of its kind.
  void HandleEvent(_XEvent& event);
  void HandleButtonPress(const _XEvent& event);
  void HandleButtonRelease(const _XEvent& event);
  void HandleMotion(const _XEvent& event);
  void HandleKey(_XEvent& event);
  void HandleTextEntryKey(_XEvent& event);
  void ForwardKeyToHost(const _XEvent& event);
  void SwitchScale();
  void CountDown();
  // Puts the text field's picture on screen (nothing while none is open).
  void PutTextEntry();
  // Puts the core's pixels back where the field was.
  void RestoreUnderTextEntry(const RasterRect& frame);
  int Scale() const;
  void Problem(const char* what);

  IGraphicsLinux* mGraphics; // null once the window is gone
  Display* mDisplay;
  Window mParent;
  Window mWindow = 0;
  Colormap mColormap = 0;
  IEditorHost* mHost;
  bool mTimerStarted = false;
  bool mFdWatched = false;
  bool mWindowDestroyed = false; // by the host, with its own window
  bool mDrawnOnce = false;
  bool mErrorLogged = false;
  std::unique_ptr<X11Surface> mSurface;
  DoubleClickTracker mClicks;

  std::unique_ptr<TextEntryField> mParamEditView;
  IControl* mEdControl = nullptr;
  IParam* mEdParam = nullptr;
  int mParamChangeTimer = 0;
  int mAutoCommitTimer = 0;
  int mAutoCommitDelay = 0;
  int mBlinkTicks = 0;
};
