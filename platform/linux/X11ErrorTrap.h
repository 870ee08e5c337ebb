#pragma once
// Xlib reports protocol errors through one process-wide handler, and its default one exits the
// program: a plug-in must never leave that to chance inside a host. While a trap is alive, errors
// of the editor's own connections are counted instead (and the last one kept); errors of any other
// connection go to the handler that was installed before. Main thread only; traps nest.

#include <X11/Xlib.h>

class X11ErrorTrap {
public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Errors of display seen since this trap began; Sync first makes the server answer every
  // request sent so far.
  int Errors() const;
  // Round trip, then Errors().
  int Sync();
  // The request code of the last error seen by this trap, 0 when none.
  int LastRequestCode() const { return mLastRequest; }

  // Every error of the editor's connections since the library was loaded.
  static long TotalErrors();

private:
  static int Handler(Display* display, XErrorEvent* error);

  Display* mDisplay;
  X11ErrorTrap* mOuter;
  int (*mPrevious)(Display*, XErrorEvent*);
  int mErrors = 0;
  int mLastRequest = 0;
};
