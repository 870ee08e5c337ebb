// The user's side of the window tests: a connection of the test's own to the X server the test
// command started, a top-level window that stands for the host's, and XTest input into it, the
// way a person's mouse and keyboard reach the editor. Coordinates are pixels of the window
// given.
#pragma once

#include "raster/RasterBitmap.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

class XDriver {
public:
  XDriver();
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  // False (with the reason printed) when there is no server or no XTest.
  bool Ready() const { return mDisplay != nullptr; }
  Display* GetDisplay() const { return mDisplay; }

  // A mapped top-level window at the screen's corner that hears the keys sent to it.
  Window MakeHostWindow(int width, int height);
  // The windows inside parent, bottom first.
  std::vector<Window> Children(Window parent);
  // The first top-level window whose name begins with prefix, or 0.
  Window FindTopLevel(const char* prefix);
  // A window's name (its title), empty when it has none.
  std::string NameOf(Window window);
  // Gives window the keyboard and puts it above its siblings, as a window manager would on a
  // click into it.
  void Activate(Window window);
  // The root window's X resources (RESOURCE_MANAGER, as xrdb sets them): the desktop's density
  // for an editor whose host never calls set_scale. Null takes them away.
  void SetResources(const char* resources);
  // Size of a window, {0, 0} when it does not exist.
  struct Size {
    int width, height;
  };
  Size SizeOf(Window window);

  void MoveTo(Window window, int x, int y);
  void Press(unsigned button);
  void Release(unsigned button);
  void Click(Window window, int x, int y, unsigned button = Button1);
  // Presses, moves in steps to (toX, toY), releases.
  void Drag(Window window, int x, int y, int toX, int toY, unsigned button = Button1);
  void Wheel(Window window, int x, int y, int steps); // positive: up
  // Key down and up of keysym, with the modifier keysyms held around it.
  void Key(KeySym keysym, const std::vector<KeySym>& held = {});
  void KeyDown(KeySym keysym);
  void KeyUp(KeySym keysym);
  // Types text of letters (capitals with Shift), digits, '.', '-', '+', ' '.
  void Type(const char* text);

  // The window's pixels as 0xFFRRGGBB words.
  std::unique_ptr<RasterMemBitmap> Capture(Window window);
  // Key events that reached the host window since the last call.
  std::vector<XKeyEvent> TakeHostKeys(Window hostWindow);

  // Protocol errors this connection has seen.
  int Errors() const { return mErrors; }

private:
  static int OnError(Display* display, XErrorEvent* error);
  void Sync();

  Display* mDisplay = nullptr;
  int mErrors = 0;
};

// Pixels of a and b that differ in red, green or blue (alpha not compared), over the smaller
// common size; -1 when the sizes differ.
long CountDifferentPixels(const RasterBitmap& a, const RasterBitmap& b);
