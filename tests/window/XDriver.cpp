/*
 * Plays the user over an Xlib connection: XTest input goes in, and window sizes, pixels and host
 * keys are read back. Clicks, drags, wheel steps and typed text are built from single moves,
 * presses and key events, each followed by a round trip so that the server has handled it before
 * the next. That does not mean the editor has read it: the caller still has to run the host loop.
 * Protocol errors reach a counter through a file-wide pointer to the driver. Check Ready() first,
 * since the other methods use the connection unconditionally.
 */
#include "tests/window/XDriver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Xlib's error handler takes no user data, so OnError finds the driver here. The driver
// constructed last holds the place.
XDriver* gDriver = nullptr;

} // namespace

XDriver::XDriver() {
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) {
    std::fprintf(stderr, "no X server at DISPLAY=%s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(mDisplay, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "the X server has no XTest\n");
    XCloseDisplay(mDisplay);
    mDisplay = nullptr;
    return;
  }
  gDriver = this;
  // The handler is process-wide and replaces Xlib's default, which ends the program at the first
  // protocol error.
  XSetErrorHandler(OnError);
}

XDriver::~XDriver() {
  if (mDisplay)
    XCloseDisplay(mDisplay);
  // Cleared after the close, because XCloseDisplay still syncs and can deliver last errors to
  // OnError.
  if (gDriver == this)
    gDriver = nullptr;
}

// The test's thread, inside an Xlib call on any connection that is not the plug-in's trap.
int XDriver::OnError(Display* display, XErrorEvent* error) {
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error on the test's connection: %s (request %d)\n", text,
               error->request_code);
  // Errors of other connections in the process are printed but not counted here.
  if (gDriver && gDriver->mDisplay == display)
    ++gDriver->mErrors;
  return 0;
}

// Waits until the server has processed all requests, so their errors have reached OnError by then.
// False keeps queued events, which TakeHostKeys reads later.
void XDriver::Sync() {
  XSync(mDisplay, False);
}

Window XDriver::MakeHostWindow(int width, int height) {
  const int screen = DefaultScreen(mDisplay);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x404040;
  attributes.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask;
  Window window = XCreateWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, unsigned(width),
                                unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask, &attributes);
  XMapWindow(mDisplay, window);
  // Focusing a window that is not yet viewable is a BadMatch error, so this blocks until the map
  // is reported, discarding other structure events on the way.
  XEvent event;
  do
    XWindowEvent(mDisplay, window, StructureNotifyMask, &event);
  while (event.type != MapNotify);
  // Keys go to the window under the pointer once the host's window has the focus.
  XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
  Sync();
  return window;
}

std::vector<Window> XDriver::Children(Window parent) {
  Window root, up, *list = nullptr;
  unsigned count = 0;
  std::vector<Window> children;
  if (XQueryTree(mDisplay, parent, &root, &up, &list, &count)) {
    children.assign(list, list + count);
    if (list)
      XFree(list);
  }
  return children;
}

// Looks only at direct children of the root, lowest in the stack first; rfind at position 0 tests
// for the prefix.
Window XDriver::FindTopLevel(const char* prefix) {
  for (Window window : Children(DefaultRootWindow(mDisplay)))
    if (NameOf(window).rfind(prefix, 0) == 0)
      return window;
  return 0;
}

std::string XDriver::NameOf(Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(mDisplay, window, &name) && name)
    text = name;
  if (name)
    XFree(name);
  return text;
}

// The length leaves out the terminating null. XResourceManagerString gives the text as it was when
// its connection opened, so set this before the reader connects.
void XDriver::SetResources(const char* resources) {
  const Window root = DefaultRootWindow(mDisplay);
  if (resources)
    XChangeProperty(mDisplay, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
  else
    XDeleteProperty(mDisplay, root, XA_RESOURCE_MANAGER);
  Sync();
}

void XDriver::Activate(Window window) {
  XRaiseWindow(mDisplay, window);
  XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
  Sync();
}

// Asking for a window that is gone also raises a BadWindow error, which OnError counts.
XDriver::Size XDriver::SizeOf(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(mDisplay, window, &attributes))
    return {0, 0};
  return {attributes.width, attributes.height};
}

// XTest wants root coordinates: with the window at (100, 50), point (10, 5) becomes (110, 55).
void XDriver::MoveTo(Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY,
                        &child);
  XTestFakeMotionEvent(mDisplay, -1, rootX, rootY, CurrentTime);
  Sync();
}

// Acts wherever the pointer is, so MoveTo comes first; the button stays down until Release.
void XDriver::Press(unsigned button) {
  XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
  Sync();
}

void XDriver::Release(unsigned button) {
  XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
  Sync();
}

void XDriver::Click(Window window, int x, int y, unsigned button) {
  MoveTo(window, x, y);
  Press(button);
  Release(button);
}

void XDriver::Drag(Window window, int x, int y, int toX, int toY, unsigned button) {
  MoveTo(window, x, y);
  Press(button);
  const int steps = 8;
  // Multiplying before dividing makes the last step land exactly on the target: a drag of -20
  // passes -2, -5, -7, -10 and ends at -20.
  for (int i = 1; i <= steps; ++i)
    MoveTo(window, x + (toX - x) * i / steps, y + (toY - y) * i / steps);
  Release(button);
}

// X reports each wheel notch as a press and release of button 4 (up) or 5 (down); 0 steps only
// moves the pointer.
void XDriver::Wheel(Window window, int x, int y, int steps) {
  MoveTo(window, x, y);
  const unsigned button = steps > 0 ? Button4 : Button5;
  for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
    Press(button);
    Release(button);
  }
}

// XTest takes keycodes, so the keysym must be on the server's current layout. The key stays held
// through later input until KeyUp.
void XDriver::KeyDown(KeySym keysym) {
  XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, keysym), True, CurrentTime);
  Sync();
}

void XDriver::KeyUp(KeySym keysym) {
  XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, keysym), False, CurrentTime);
  Sync();
}

void XDriver::Key(KeySym keysym, const std::vector<KeySym>& held) {
  for (KeySym modifier : held)
    KeyDown(modifier);
  KeyDown(keysym);
  KeyUp(keysym);
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    KeyUp(*it);
}

void XDriver::Type(const char* text) {
  for (const char* p = text; *p; ++p) {
    KeySym keysym;
    if (*p == '.')
      keysym = XK_period;
    else if (*p == '-')
      keysym = XK_minus;
    else if (*p == '+')
      keysym = XK_plus;
    else if (*p == ' ')
      keysym = XK_space;
    else
      keysym = KeySym(static_cast<unsigned char>(*p));
    // Capitals and '+' lie on the second level of their keys.
    const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
    // Compares with the key's unshifted symbol: on a US layout '+' shares a key whose first level
    // is '=', so Shift is held, while '5' needs none.
    const bool shifted = code && XkbKeycodeToKeysym(mDisplay, code, 0, 0) != keysym;
    Key(keysym, shifted ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
  }
}

std::unique_ptr<RasterMemBitmap> XDriver::Capture(Window window) {
  const Size size = SizeOf(window);
  auto bitmap = std::make_unique<RasterMemBitmap>(size.width, size.height);
  if (size.width == 0 || !bitmap->GetBits())
    return bitmap;
  // The image includes child windows and anything overlapping, so the window must be uncovered.
  // One that is unmapped or partly off screen gives BadMatch and no image.
  XImage* image = XGetImage(mDisplay, window, 0, 0, unsigned(size.width), unsigned(size.height),
                            AllPlanes, ZPixmap);
  if (!image)
    return bitmap;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      bitmap->GetBits()[size_t(y) * size_t(bitmap->GetRowSpan()) + size_t(x)] =
          0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return bitmap;
}

std::vector<XKeyEvent> XDriver::TakeHostKeys(Window hostWindow) {
  std::vector<XKeyEvent> keys;
  // The sync brings in keys already sent; the loop then removes only this window's key events, so
  // a later call does not return them again.
  XSync(mDisplay, False);
  XEvent event;
  while (XCheckWindowEvent(mDisplay, hostWindow, KeyPressMask | KeyReleaseMask, &event))
    keys.push_back(event.xkey);
  return keys;
}

long CountDifferentPixels(const RasterBitmap& a, const RasterBitmap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return -1;
  long different = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      const uint32_t pa = a.GetBits()[size_t(y) * size_t(a.GetRowSpan()) + size_t(x)];
      const uint32_t pb = b.GetBits()[size_t(y) * size_t(b.GetRowSpan()) + size_t(x)];
      // The mask drops alpha: 0xFF102030 and 0x00102030 count as equal.
      if ((pa ^ pb) & 0xFFFFFF)
        ++different;
    }
  return different;
}
