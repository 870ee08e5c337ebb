#pragma once
// The event bridge's translations from X11 to the graphics core's terms: keysyms to key values,
// modifier state to IMouseMod bits, and the double-click rule. Pure functions of their inputs.

#include "graphics/IGraphicsStructs.h"

#include <cstdint>

// The core's key value for an unshifted keysym (letters as upper-case ASCII, digits, space, the
// page, home, end and arrow keys); 0 for every key the editor does not take.
int KeyValueFromKeysym(unsigned long keysym);

// S, C and A from an X modifier state (Shift, Control, Mod1); the button bits stay clear.
IMouseMod ModifiersFromState(unsigned int state);

// Whether a press of button 1 continues the previous one as a double-click: within the desktop's
// double-click time and kDoubleClickDistance pixels on either axis. A detected double-click is
// consumed, so a third press starts over.
class DoubleClickTracker {
public:
  static constexpr int kDoubleClickDistance = 4;

  explicit DoubleClickTracker(unsigned long intervalMs) : mIntervalMs(intervalMs) {}

  // time: the event's server time in ms (wraps at 2^32).
  bool Press(unsigned long time, int x, int y);
  void Forget() { mHavePress = false; }

private:
  unsigned long mIntervalMs;
  bool mHavePress = false;
  unsigned long mTime = 0;
  int mX = 0;
  int mY = 0;
};
