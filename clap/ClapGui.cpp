// "clap.gui" (X11, embedded only), and "clap.timer-support" and "clap.posix-fd-support", through
// which the host drives the editor's window.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// The host's screen density from which the editor is shown at full scale.
constexpr double kFullScaleFactor = 1.5;

bool IsX11(const char* api) {
  return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

// Qtractor (0.9.31, on Qt 6) reads get_size in Qt's logical pixels and multiplies it by Qt's
// device pixel ratio for the desktop.
bool HostScalesEditorSize(const clap_host* host) {
  if (!host || !host->name)
    return false;
  char lowered[64] = {};
  for (size_t i = 0; host->name[i] && i + 1 < sizeof lowered; ++i)
    lowered[i] = char(std::tolower(static_cast<unsigned char>(host->name[i])));
  return std::strstr(lowered, "qtractor") != nullptr;
}

} // namespace

bool IClapPlugin::GuiIsApiSupported(const char* api, bool isFloating) {
  return !isFloating && IsX11(api);
}

bool IClapPlugin::GuiCreate(const char* api, bool isFloating) {
  if (isFloating || !IsX11(api))
    return false;
  // The window draws on the host's timer; without one it would never show anything.
  if (!mEditorHostLink.Connect()) {
    mChecks.Misbehaving("gui.create", "the host offers no clap.timer-support for the editor");
    return false;
  }
  {
    ScopedLock lock(GetMutex());
    // The editor's controls exist from here to destroy; a headless instance builds none.
    if (!GetGraphics() && !CreateEditor())
      return false;
  }
  mHostGaveScale = false;
  mRequestResize = nullptr;
  if (mHost && mHost->get_extension) {
    auto gui = static_cast<const clap_host_gui*>(mHost->get_extension(mHost, CLAP_EXT_GUI));
    if (gui)
      mRequestResize = gui->request_resize;
  }
  return true;
}

bool IClapPlugin::GuiSetScale(double scale) {
  IEditor* graphics = GetGraphics();
  if (!graphics)
    return false;
  if (!std::isfinite(scale) || scale <= 0.0) {
    mChecks.Misbehaving("gui.set_scale", "scale %g is no screen density", scale);
    return false;
  }
  graphics->SetWantedScale(scale >= kFullScaleFactor ? kScaleFull : kScaleHalf);
  mHostGaveScale = true;
  return true;
}

bool IClapPlugin::GuiSetParent(const clap_window* window) {
  if (window->api && !IsX11(window->api)) {
    mChecks.Misbehaving("gui.set_parent", "window of the %s API, not x11", window->api);
    return false;
  }
  if (window->x11 == 0) {
    mChecks.Misbehaving("gui.set_parent", "no window");
    return false;
  }
  mParentWindow = window->x11;
  return true;
}

void IClapPlugin::GuiDestroy() {
  {
    ScopedLock lock(GetMutex());
    IEditor* graphics = GetGraphics();
    if (graphics && graphics->WindowIsOpen()) {
      graphics->CloseWindow();
    }
    DestroyEditor();
  }
  mParentWindow = 0;
}

bool IClapPlugin::GuiGetSize(uint32_t* width, uint32_t* height) {
  ScopedLock lock(GetMutex());
  IEditor* graphics = GetGraphics();
  if (!graphics)
    return false;
  // Pixels, the X11 rule: the editor's size at the scale the host's screen asks for.
  const int scale = graphics->GetWantedScale();
  double shownWidth = graphics->GetWidth() >> scale, shownHeight = graphics->GetHeight() >> scale;
  // A host that multiplies the size by its own ratio is told the size divided by it, rounded up:
  // its frame is then the size the editor draws, or a pixel more, never less.
  if (!mHostGaveScale && HostScalesEditorSize(mHost)) {
    const double ratio = graphics->GetQtHostRatio();
    shownWidth = std::ceil(shownWidth / ratio);
    shownHeight = std::ceil(shownHeight / ratio);
  }
  *width = uint32_t(shownWidth);
  *height = uint32_t(shownHeight);
  return true;
}

bool IClapPlugin::GuiSetSize(uint32_t width, uint32_t height) {
  // The editor has one size per scale: a host may confirm it, but not change it.
  uint32_t current[2];
  return GuiGetSize(&current[0], &current[1]) && width == current[0] && height == current[1];
}

bool IClapPlugin::GuiShow() {
  ScopedLock lock(GetMutex());
  IEditor* graphics = GetGraphics();
  if (!graphics)
    return false;
  if (!graphics->WindowIsOpen()) {
    if (mParentWindow == 0) {
      mChecks.Misbehaving("gui.show", "no parent window was set");
      return false;
    }
    if (!graphics->OpenWindow(reinterpret_cast<void*>(uintptr_t(mParentWindow))))
      return false;
  }
  return true;
}

bool IClapPlugin::GuiHide() {
  ScopedLock lock(GetMutex());
  IEditor* graphics = GetGraphics();
  if (!graphics || !graphics->WindowIsOpen())
    return false;
  graphics->CloseWindow();
  return true;
}

// ---- clap_plugin_gui ----

namespace {

// Main thread, no lock.
bool GuiIsApiSupported(const clap_plugin* plugin, const char* api, bool isFloating) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiIsApiSupported(api, isFloating);
}

// Main thread, no lock.
bool GuiGetPreferredApi(const clap_plugin* plugin, const char** api, bool* isFloating) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self || !self->Checks().NotNull("gui.get_preferred_api", api, "api") ||
      !self->Checks().NotNull("gui.get_preferred_api", isFloating, "is_floating"))
    return false;
  *api = CLAP_WINDOW_API_X11;
  *isFloating = false;
  return true;
}

// Main thread; lock taken while the editor is built.
bool GuiCreate(const clap_plugin* plugin, const char* api, bool isFloating) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiCreate(api, isFloating);
}

// Main thread; lock taken while the view closes and the editor goes.
void GuiDestroy(const clap_plugin* plugin) {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->GuiDestroy();
}

// Main thread, no lock.
bool GuiSetScale(const clap_plugin* plugin, double scale) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiSetScale(scale);
}

// Main thread; lock taken.
bool GuiGetSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("gui.get_size", width, "width") &&
         self->Checks().NotNull("gui.get_size", height, "height") &&
         self->GuiGetSize(width, height);
}

// Main thread, no lock: the editor has a fixed size per scale.
bool GuiCanResize(const clap_plugin*) {
  return false;
}

// Main thread, no lock: hints that say the window keeps its size, which hosts ask for even of
// an editor that cannot be resized.
bool GuiGetResizeHints(const clap_plugin* plugin, clap_gui_resize_hints* hints) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  if (!self || !self->Checks().NotNull("gui.get_resize_hints", hints, "hints"))
    return false;
  *hints = clap_gui_resize_hints{false, false, false, 0, 0};
  return true;
}

// Main thread, no lock.
bool GuiAdjustSize(const clap_plugin*, uint32_t*, uint32_t*) {
  return false;
}

// Main thread; lock taken.
bool GuiSetSize(const clap_plugin* plugin, uint32_t width, uint32_t height) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiSetSize(width, height);
}

// Main thread, no lock.
bool GuiSetParent(const clap_plugin* plugin, const clap_window* window) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("gui.set_parent", window, "window") &&
         self->GuiSetParent(window);
}

// Main thread, no lock: embedded only.
bool GuiSetTransient(const clap_plugin*, const clap_window*) {
  return false;
}

// Main thread, no lock: embedded windows have no title.
void GuiSuggestTitle(const clap_plugin*, const char*) {}

// Main thread; lock taken.
bool GuiShow(const clap_plugin* plugin) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiShow();
}

// Main thread; lock taken.
bool GuiHide(const clap_plugin* plugin) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->GuiHide();
}

} // namespace

const clap_plugin_gui kClapGui = {
    GuiIsApiSupported, GuiGetPreferredApi, GuiCreate,         GuiDestroy,    GuiSetScale,
    GuiGetSize,        GuiCanResize,       GuiGetResizeHints, GuiAdjustSize, GuiSetSize,
    GuiSetParent,      GuiSetTransient,    GuiSuggestTitle,   GuiShow,       GuiHide,
};

// ---- clap_plugin_timer_support ----

namespace {

// Main thread: the editor's redraw tick.
void TimerOnTimer(const clap_plugin* plugin, clap_id timerId) {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->OnHostTimer(timerId);
}

} // namespace

const clap_plugin_timer_support kClapTimerSupport = {TimerOnTimer};

// ---- clap_plugin_posix_fd_support ----

namespace {

// Main thread: the editor's display connection has events.
void PosixFdOnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t) {
  if (IClapPlugin* self = IClapPlugin::FromClap(plugin))
    self->OnHostFd(fd);
}

} // namespace

const clap_plugin_posix_fd_support kClapPosixFdSupport = {PosixFdOnFd};
