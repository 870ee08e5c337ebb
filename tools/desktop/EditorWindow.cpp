/*
 * Runs the plug-in's X11 editor inside a window with a status strip below it. The first Show()
 * opens the connection, creates the editor, then the window, embeds one in the other and registers
 * the connection with the main loop; later calls on the same display just map the window again.
 * Hide() keeps all of that alive, while Close() tears it down and also cleans up after a Show()
 * that failed halfway. The stored editor size decides where the strip is drawn.
 */
#include "tools/desktop/EditorWindow.h"

#include "img/BuiltInResources.h"
#include "product/ProductIcon.h"
#include "raster/RasterPNG.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const char kTitle[] = "Quillmoor headphone correction";
const int kStatusHeight = 22;
const unsigned long kStatusBackground = 0x1c1e22;
const unsigned long kStatusText = 0xc8ccd2;

const BuiltInResource* FindResource(const char* baseName) {
  for (size_t i = 0; i < kBuiltInResourceCount; ++i)
    if (!std::strcmp(kBuiltInResources[i].baseName, baseName) &&
        !std::strcmp(kBuiltInResources[i].type, "png"))
      return &kBuiltInResources[i];
  return nullptr;
}

// _NET_WM_ICON's cardinals: width, height, then ARGB pixels, for each size.
void AppendIcon(const char* baseName, std::vector<unsigned long>& icon) {
  const BuiltInResource* resource = FindResource(baseName);
  if (!resource)
    return;
  std::unique_ptr<RasterMemBitmap> strip(RasterLoadPNG(resource->data, resource->size));
  // The strip holds square frames one above the other, so its width is the side of a frame. One
  // too short for kKnobFrames frames is skipped.
  if (!strip || strip->GetHeight() < strip->GetWidth() * kKnobFrames)
    return;
  const int side = strip->GetWidth();
  icon.push_back(unsigned(side));
  icon.push_back(unsigned(side));
  const uint32_t* bits = strip->GetBits() + size_t(kIconKnobFrame) * side * strip->GetRowSpan();
  // Rows are GetRowSpan() pixels apart, which may be more than side. Each pixel takes a whole
  // unsigned long, since Xlib expects longs for 32-bit property data even where a long has 64
  // bits.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      icon.push_back(bits[size_t(y) * strip->GetRowSpan() + x]);
}

} // namespace

EditorWindow::EditorWindow(MainLoop& loop, DesktopPlugin& plugin) : mLoop(loop), mPlugin(plugin) {}

EditorWindow::~EditorWindow() {
  Close();
}

void EditorWindow::Close() {
  // The editor goes first, while its parent window still exists, and the loop source goes before
  // XCloseDisplay() closes the descriptor it watches. Each step is checked because Show() may call
  // this halfway through.
  const clap_plugin_gui* gui = mPlugin.Gui();
  if (mEditorCreated && gui) {
    gui->destroy(mPlugin.Get());
    mEditorCreated = false;
  }
  if (mSource)
    mLoop.Remove(mSource);
  mSource = 0;
  if (mDisplay) {
    if (mGc)
      XFreeGC(mDisplay, mGc);
    if (mWindow)
      XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  mGc = nullptr;
  mWindow = 0;
  mDisplay = nullptr;
  mShown = false;
}

bool EditorWindow::Show(const std::string& display, std::string& error) {
  const clap_plugin_gui* gui = mPlugin.Gui();
  if (!gui || !gui->is_api_supported(mPlugin.Get(), CLAP_WINDOW_API_X11, false)) {
    error = "the plug-in has no X11 editor";
    return false;
  }
  // Asked from another display: the window moves there.
  if (mDisplay && !display.empty() && display != mDisplayName)
    Close();
  if (!mDisplay) {
    const char* name = display.empty() ? std::getenv("DISPLAY") : display.c_str();
    if (!name || !name[0]) {
      error = "no X display (DISPLAY is not set)";
      return false;
    }
    mDisplay = XOpenDisplay(name);
    if (!mDisplay) {
      error = std::string("cannot open the X display ") + name;
      return false;
    }
    // Copied first: name may point into the environment that setenv() below rewrites.
    mDisplayName = name;
    // The editor opens a connection of its own, to $DISPLAY, and reads the desktop's density
    // there: it must be this window's server, also for an instance started without a display
    // (the service's) and shown from one.
    setenv("DISPLAY", mDisplayName.c_str(), 1);
    // mEditorCreated is still false on failure, so Close() does not destroy an editor that never
    // came up.
    if (!gui->create(mPlugin.Get(), CLAP_WINDOW_API_X11, false)) {
      error = "the plug-in's editor did not start";
      Close();
      return false;
    }
    mEditorCreated = true;
    uint32_t width = 800, height = 527;
    gui->get_size(mPlugin.Get(), &width, &height);
    mEditorWidth = width;
    mEditorHeight = height;
    const int screen = DefaultScreen(mDisplay);
    mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, width,
                                  height + kStatusHeight, 0, 0, kStatusBackground);
    mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
    XSelectInput(mDisplay, mWindow, ExposureMask | StructureNotifyMask);
    // Done before mapping, so the window manager finds title, icon and size limits at once. The
    // atom lookups inside wait for the server, which also gets the window created before the
    // editor's own connection is handed its id.
    SetProperties();
    clap_window parent;
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = mWindow;
    if (!gui->set_parent(mPlugin.Get(), &parent)) {
      error = "the plug-in's editor refused the window";
      Close();
      return false;
    }
    mSource = mLoop.AddFd(ConnectionNumber(mDisplay), [this] { ReadEvents(); });
  }
  XMapRaised(mDisplay, mWindow);
  XFlush(mDisplay);
  if (!mShown && !gui->show(mPlugin.Get())) {
    error = "the plug-in's editor did not open in the window";
    Close();
    return false;
  }
  // Set before DrawStatus(), which draws nothing while this is false.
  mShown = true;
  DrawStatus();
  return true;
}

void EditorWindow::SetProperties() {
  XStoreName(mDisplay, mWindow, kTitle);
  const Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
  XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(kTitle),
                  int(std::strlen(kTitle)));
  XClassHint classHint;
  char resName[] = "quillmoor";
  char resClass[] = "Quillmoor";
  classHint.res_name = resName;
  classHint.res_class = resClass;
  XSetClassHint(mDisplay, mWindow, &classHint);
  // Without this protocol a window manager typically closes the window by cutting the connection;
  // with it, closing arrives as a message that ReadEvents() turns into Hide().
  mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);
  const unsigned long pid = unsigned(getpid());
  XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  std::vector<unsigned long> icon;
  AppendIcon("qmoor_knob_60", icon);
  AppendIcon("qmoor_knob_60@2x", icon);
  if (!icon.empty())
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_ICON", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    int(icon.size()));
  // The editor has one size at a time: the window follows it, the user does not drag it.
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize | PMaxSize;
    // Equal limits fix the size: an 800 by 527 editor gives 800 by 549 with the strip.
    hints->min_width = hints->max_width = int(mEditorWidth);
    hints->min_height = hints->max_height = int(mEditorHeight) + kStatusHeight;
    XSetWMNormalHints(mDisplay, mWindow, hints);
    XFree(hints);
  }
}

void EditorWindow::Hide() {
  if (!mDisplay || !mShown)
    return;
  mPlugin.Gui()->hide(mPlugin.Get());
  XUnmapWindow(mDisplay, mWindow);
  XFlush(mDisplay);
  mShown = false;
}

bool EditorWindow::Resize(uint32_t width, uint32_t height) {
  if (!mDisplay || width == 0 || height == 0)
    return false;
  mEditorWidth = width;
  mEditorHeight = height;
  // The new limits go out before the resize, or the window manager could hold the window to the
  // old size.
  SetProperties();
  XResizeWindow(mDisplay, mWindow, width, height + kStatusHeight);
  XFlush(mDisplay);
  return true;
}

void EditorWindow::SetStatus(const std::string& status) {
  // Kept even while hidden; the next successful Show() draws it.
  mStatus = status;
  DrawStatus();
}

void EditorWindow::DrawStatus() {
  if (!mDisplay || !mShown)
    return;
  XSetForeground(mDisplay, mGc, kStatusBackground);
  XFillRectangle(mDisplay, mWindow, mGc, 0, int(mEditorHeight), mEditorWidth, kStatusHeight);
  XSetForeground(mDisplay, mGc, kStatusText);
  XDrawString(mDisplay, mWindow, mGc, 8, int(mEditorHeight) + 15, mStatus.c_str(),
              int(mStatus.size()));
  XFlush(mDisplay);
}

// Main thread, when the connection has something.
void EditorWindow::ReadEvents() {
  // Drains the queue, since Xlib may take several events from the socket at once and the loop
  // wakes only for unread data.
  while (mDisplay && XPending(mDisplay)) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == mDeleteWindow)
      Hide();
    else if (event.type == Expose && event.xexpose.count == 0)
      DrawStatus();
  }
}
