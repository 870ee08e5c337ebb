/*
 * Connects the editor's graphics to an X11 view, a file chooser process, the desktop's settings
 * and the built-in resources. OpenWindow settles the scale before it creates the view, and
 * drawing, prompts and timers do nothing while there is no view. A file prompt is started once and
 * then advanced by PollFilePrompt, until its client is told the outcome or the window closes.
 */
#include "platform/linux/IGraphicsLinux.h"

#include "framework/IAudioPlugin.h"
#include "platform/linux/DesktopOpen.h"
#include "platform/linux/DesktopScale.h"
#include "platform/linux/FontRegistry.h"
#include "platform/linux/RasterCachedFont.h"
#include "platform/linux/Resources.h"
#include "platform/linux/X11View.h"
#include "raster/RasterPNG.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The face names the editor's styles ask for, by resource base name. The fonts built in are free
// faces standing in for them.
const char* EditorFaceName(const char* baseName) {
  static const struct {
    const char* baseName;
    const char* face;
  } kFaces[] = {{"bahnschrift", "Bahnschrift"}, {"consolab", "Consolas"}, {"AGENCYB", "Agency FB"}};
  for (const auto& entry : kFaces)
    if (std::strcmp(entry.baseName, baseName) == 0)
      return entry.face;
  // Null leaves the font without an alias, so it answers to its own family name alone.
  return nullptr;
}

// Only its address matters: it lies in the object that holds this code.
void AnchorInThisObject() {}

// Empties the output, so a failed path query leaves no partial path behind.
bool Fail(FastString* out) {
  out->Set("");
  return false;
}

} // namespace

IGraphicsLinux::IGraphicsLinux(IAudioPlugin* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {}

IGraphicsLinux::~IGraphicsLinux() = default;

void IGraphicsLinux::DrawScreen(const IRECT* rect) {
  if (mView && rect)
    mView->PutArea(*rect);
}

bool IGraphicsLinux::WindowIsOpen() {
  return mView != nullptr;
}

bool IGraphicsLinux::PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags,
                                     IText* text, IColor& background, int delay, int, int) {
  return mView && mView->PromptUserInput(control, param, rect, flags, text, background, delay);
}

// False means that the client will not be called. True means it is told the outcome, possibly
// before this returns: a chooser that cannot start is reported at once, with true as the second
// argument. Only one prompt can be pending.
bool IGraphicsLinux::PromptForFile(IFilePromptClient* client, int action, const char* directory,
                                   const char* extensions) {
  if (mPromptClient || action != kFileActionOpen)
    return false;
  if (!mFileChooser.Start(directory, extensions)) {
    client->OnFilePromptDone(nullptr, true);
    return true;
  }
  mPromptClient = client;
  return true;
}

// Must be called repeatedly while a prompt is pending, as nothing else here notices that the
// chooser has ended. Every outcome except kRunning finishes the prompt, with a null path unless a
// file was chosen.
void IGraphicsLinux::PollFilePrompt() {
  if (!mPromptClient)
    return;
  const FileChooser::Outcome outcome = mFileChooser.Poll();
  if (outcome == FileChooser::kChosen)
    FinishFilePrompt(mFileChooser.Path().c_str());
  else if (outcome != FileChooser::kRunning)
    FinishFilePrompt(nullptr);
}

void IGraphicsLinux::EndFilePrompt() {
  if (!mPromptClient)
    return;
  mFileChooser.End();
  FinishFilePrompt(nullptr);
}

void IGraphicsLinux::FinishFilePrompt(const char* path) {
  IFilePromptClient* client = mPromptClient;
  // Cleared before the call, so the client can ask for another file from within its callback.
  mPromptClient = nullptr;
  client->OnFilePromptDone(path, false);
}

bool IGraphicsLinux::OpenURL(const char* url) {
  return OpenWithDesktop(url);
}

void IGraphicsLinux::SetParamChangeTimer(int ticks) {
  if (mView)
    mView->SetParamChangeTimer(ticks);
}

void IGraphicsLinux::CancelParamChangeTimer() {
  if (mView)
    mView->CancelParamChangeTimer();
}

// Only records the scale; OpenWindow applies it. A value set here takes precedence over the
// desktop's own.
void IGraphicsLinux::SetWantedScale(int scale) {
  QM_ASSERT(scale == kScaleFull || scale == kScaleHalf,
            "scale == kScaleFull || scale == kScaleHalf");
  mWantedScale = scale;
}

void IGraphicsLinux::ReadDesktopOnce() const {
  // A ratio above 0 marks the desktop as already read. The computed ratio is always positive, so
  // the X connection is made at most once per object.
  if (mQtHostRatio > 0.0)
    return;
  const DesktopDensity density = ReadDesktopDensity();
  // A negative scale means none was given; one already set by SetWantedScale is kept when only the
  // ratio is being asked for.
  if (mWantedScale < 0)
    mWantedScale = density.scale;
  mQtHostRatio = density.qtRatio;
}

int IGraphicsLinux::GetWantedScale() const {
  if (mWantedScale < 0)
    ReadDesktopOnce();
  return mWantedScale;
}

double IGraphicsLinux::GetQtHostRatio() const {
  ReadDesktopOnce();
  return mQtHostRatio;
}

void* IGraphicsLinux::OpenWindow(void* parent) {
  // Reopening first ends the old view and any pending prompt.
  CloseWindow();
  if (!parent || !mPlug)
    return nullptr;
  const int wanted = GetWantedScale();
  // Skips the work when the scale is already in force. mAppliedScale changes only after success,
  // so a failed ApplyScale is tried again at the next opening.
  if (mAppliedScale != wanted || mScale != wanted) {
    if (!ApplyScale(wanted))
      return nullptr;
    mAppliedScale = wanted;
  }
  mView = X11View::Open(this, Window(reinterpret_cast<uintptr_t>(parent)), mPlug->GetEditorHost());
  if (!mView)
    return nullptr;
  UpdateTooltips();
  return GetWindow();
}

void IGraphicsLinux::CloseWindow() {
  // A chooser still open belongs to the editor that closes.
  EndFilePrompt();
  if (!mView)
    return;
  // Stray ticks and events from here on find no view.
  std::unique_ptr<X11View> view = std::move(mView);
  // By now mView is null, so redraws and timer calls made during the flush do nothing, yet the
  // view itself still exists until the reset below.
  mPlug->FlushTimedGesture(true);
  view.reset();
}

void* IGraphicsLinux::GetWindow() {
  return mView ? reinterpret_cast<void*>(uintptr_t(mView->GetWindow())) : nullptr;
}

void IGraphicsLinux::UpdateTooltips() {}

bool IGraphicsLinux::GetExecutablePath(FastString* path) {
  Dl_info info{};
  // Looking up an address inside this code finds the shared object that contains it, rather than
  // the host's executable.
  if (dladdr(reinterpret_cast<void*>(&AnchorInThisObject), &info) == 0 || !info.dli_fname ||
      !*info.dli_fname)
    return Fail(path);
  // A host may have loaded the plug-in through a relative path.
  char resolved[PATH_MAX];
  // Makes the path absolute and resolves symbolic links, so the bundle folder is the one where the
  // real file lies.
  if (!realpath(info.dli_fname, resolved))
    return Fail(path);
  return path->Set(resolved) || Fail(path);
}

bool IGraphicsLinux::GetBundleFolderPath(FastString* path) {
  if (!GetExecutablePath(path))
    return false;
  const char* full = path->Get();
  const char* slash = std::strrchr(full, '/');
  // The path is absolute, so a slash is always found. Counting it in keeps it at the end:
  // "/a/b/x.so" gives "/a/b/".
  return path->Set(full, int(slash - full) + 1) || Fail(path);
}

bool IGraphicsLinux::GetUserDataPath(FastString* path) {
  // The XDG rule: a relative value is invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    int length = int(std::strlen(xdg));
    // Drops trailing slashes but keeps a lone "/" for the root.
    while (length > 1 && xdg[length - 1] == '/')
      --length;
    return path->Set(xdg, length) || Fail(path);
  }

  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
  std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, hence the separate test of found. The
  // strings of the entry lie in buffer, which must outlive their use below.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || !*found->pw_dir)
    return Fail(path);
  const char* home = found->pw_dir;
  int length = int(std::strlen(home));
  while (length > 0 && home[length - 1] == '/')
    --length;
  return (path->Set(home, length) && path->Append("/.local/share")) || Fail(path);
}

// Null when no built-in PNG has this name; the files on disk are not searched.
RasterBitmap* IGraphicsLinux::PlatformLoadBitmap(int, const char* name) {
  const BuiltInResource* resource = FindBuiltInResource(name, "png");
  return resource ? RasterLoadPNG(resource->data, resource->size) : nullptr;
}

bool IGraphicsLinux::PlatformLoadFont(int, const char* name) {
  const BuiltInResource* resource = FindBuiltInResource(name, "ttf");
  return resource &&
         RegisterFontData(resource->data, resource->size, EditorFaceName(resource->baseName));
}

RasterFont* IGraphicsLinux::PlatformCreateFont(const SystemFontRequest& request) {
  SystemFont* systemFont = CreateSystemFont(request);
  if (!systemFont)
    return nullptr;
  RasterCachedFont* font = new (std::nothrow) RasterCachedFont;
  if (!font) {
    // Until SetFont hands over ownership through kRasterFontOwnsFont, the system font has to be
    // deleted here.
    delete systemFont;
    return nullptr;
  }
  font->SetFont(systemFont, kRasterFontOwnsFont | kRasterFontSystemText);
  return font;
}
