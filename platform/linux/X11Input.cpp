/*
 * Turns fields of raw X events into the values the graphics core takes. The two translations keep
 * nothing between calls, while the tracker compares each press with the one before it, so presses
 * must reach it in order.
 */
#include "platform/linux/X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>

int KeyValueFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z)
    return int('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z)
    return int(keysym);
  if (keysym >= XK_0 && keysym <= XK_9)
    return int(keysym);
  switch (keysym) {
  case XK_space:
    return kKeySpace;
  case XK_Prior:
    return kKeyPageUp;
  case XK_Next:
    return kKeyPageDown;
  case XK_End:
    return kKeyEnd;
  case XK_Home:
    return kKeyHome;
  case XK_Left:
    return kKeyLeft;
  case XK_Up:
    return kKeyUp;
  case XK_Right:
    return kKeyRight;
  case XK_Down:
    return kKeyDown;
  default:
    return 0;
  }
}

IMouseMod ModifiersFromState(unsigned int state) {
  return IMouseMod(false, false, (state & ShiftMask) != 0, (state & ControlMask) != 0,
                   (state & Mod1Mask) != 0);
}

bool DoubleClickTracker::Press(unsigned long time, int x, int y) {
  // Server time is 32 bits of milliseconds; the difference stays right across its wrap.
  const uint32_t elapsed = uint32_t(time) - uint32_t(mTime);
  const bool isDouble = mHavePress && elapsed <= mIntervalMs &&
                        std::abs(x - mX) <= kDoubleClickDistance &&
                        std::abs(y - mY) <= kDoubleClickDistance;
  // A press that comes too late or too far away still starts a new pair. With a 400 ms limit,
  // presses at 0, 500 and 700 ms on one spot make the third a double-click.
  mHavePress = !isDouble;
  mTime = time;
  mX = x;
  mY = y;
  return isDouble;
}
