#include "platform/linux/X11ErrorTrap.h"

#include "framework/DebugLog.h"

namespace {

X11ErrorTrap* gInnermost = nullptr;
long gTotalErrors = 0;

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : mDisplay(display), mOuter(gInnermost), mPrevious(XSetErrorHandler(Handler)) {
  gInnermost = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  gInnermost = mOuter;
  XSetErrorHandler(mPrevious);
}

int X11ErrorTrap::Errors() const {
  return mErrors;
}

int X11ErrorTrap::Sync() {
  XSync(mDisplay, False);
  return mErrors;
}

long X11ErrorTrap::TotalErrors() {
  return gTotalErrors;
}

// Main thread, inside an Xlib call that read the error from its connection.
int X11ErrorTrap::Handler(Display* display, XErrorEvent* error) {
  for (X11ErrorTrap* trap = gInnermost; trap; trap = trap->mOuter) {
    if (trap->mDisplay != display)
      continue;
    ++trap->mErrors;
    trap->mLastRequest = error->request_code;
    ++gTotalErrors;
    DebugLog("X error %d, request %d.%d", error->error_code, error->request_code,
             error->minor_code);
    return 0;
  }
  // The outermost trap holds whatever handler was there before any trap began.
  X11ErrorTrap* outermost = gInnermost;
  while (outermost && outermost->mOuter)
    outermost = outermost->mOuter;
  if (outermost && outermost->mPrevious && outermost->mPrevious != Handler)
    return outermost->mPrevious(display, error);
  return 0;
}
