#pragma once
// The Linux half of the graphics core: resources come from the shared object itself (no bundle
// on disk), fonts are registered with the process's font layer, paths follow the XDG layout.

#include "framework/Containers.h"
#include "graphics/IGraphics.h"
#include "platform/linux/FileChooser.h"

#include <memory>

class X11View;

class IGraphicsLinux : public IGraphics {
public:
  // Main thread.
  IGraphicsLinux(IAudioPlugin* plug, int width, int height, int fps);
  // Main thread: a chooser still open is ended without telling its client, and an open window
  // is dropped without calling the plug-in, which is going away.
  ~IGraphicsLinux() override;

  // Main thread. Kept for the plug-in's identity; built-in resources need no bundle to be found.
  void SetBundleID(const char* id) { mBundleID.Set(id); }
  const char* GetBundleID() const { return mBundleID.Get(); }

  // Window system: the X11 view (X11View), open between OpenWindow and CloseWindow.
  // Main thread, inside Draw: puts the area on screen; nothing while no window is open.
  void DrawScreen(const IRECT* rect) override;
  // Main thread.
  bool WindowIsOpen() override;
  // Main thread: the view's text field; false while no window is open.
  bool PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags, IText* text,
                       IColor& background, int delay, int x, int y) override;
  // Main thread: starts the file chooser program; without one installed the client hears at once
  // that no prompt can be shown.
  bool PromptForFile(IFilePromptClient* client, int action, const char* directory,
                     const char* extensions) override;
  // Main thread: the view's timer and, while no window exists, whoever drives the editor.
  void PollFilePrompt() override;
  // Main thread: also when the editor window closes.
  void EndFilePrompt() override;
  // Main thread: hands text to xdg-open, started without a shell; false when it cannot start or
  // the text could pass for one of its options.
  bool OpenURL(const char* url) override;
  // Main thread, plug-in lock held: forwarded to the view; nothing while no window is open.
  void SetParamChangeTimer(int ticks) override;
  void CancelParamChangeTimer() override;
  // Main thread: parent is the host's X11 window id. Closes an open view first; the first opening
  // takes the wanted scale (half until the host says otherwise). The window id, or null.
  void* OpenWindow(void* parent) override;
  // Main thread: ends a pending wheel gesture, then drops the view.
  void CloseWindow() override;
  // Main thread: the view's window id, or null.
  void* GetWindow() override;
  // Main thread. No control of this editor has a tooltip, and X11 has no tooltip service.
  void UpdateTooltips() override;

  // Main thread: the scale the host's screen asks for; an open view switches on its next tick.
  void SetWantedScale(int scale) override;
  // The host's set_scale, or the desktop's density while the host has said nothing.
  int GetWantedScale() const override;
  // Main thread: the desktop's, read with its density.
  double GetQtHostRatio() const override;
  int GetAppliedScale() const { return mAppliedScale; }
  void SetAppliedScale(int scale) { mAppliedScale = scale; }
  // Main thread: the open view, or null.
  X11View* GetView() const { return mView.get(); }

  // Main thread. The file holding this code (the loaded .clap), as an absolute path.
  bool GetExecutablePath(FastString* path) override;
  // Main thread. Its folder, ending in "/".
  bool GetBundleFolderPath(FastString* path) override;
  // Main thread. $XDG_DATA_HOME when it is an absolute path, else the home folder of the user
  // database entry + "/.local/share"; no trailing separator.
  bool GetUserDataPath(FastString* path) override;

  // Main thread, no cache lock held. The built-in PNG resource (name, "png") decoded into a new
  // bitmap; null when it is missing or cannot be decoded. The id is not used.
  RasterBitmap* PlatformLoadBitmap(int id, const char* name) override;
  // Main thread, font cache lock held. Registers the built-in font resource (name, "ttf") with
  // this process under its family name and the face name the editor's styles use for it; false
  // when it is missing or no font. The id is not used.
  bool PlatformLoadFont(int id, const char* name) override;
  // Main thread, no cache lock held. A cached font over the system font made from request (owned
  // by it, drawn by the font layer); null when the font layer cannot make one.
  RasterFont* PlatformCreateFont(const SystemFontRequest& request) override;

private:
  // Hands the chooser's outcome to the client and forgets both.
  void FinishFilePrompt(const char* path);
  // Main thread: reads the desktop's density once: the wanted scale, unless the host set one,
  // and Qt's ratio.
  void ReadDesktopOnce() const;

  FastString mBundleID{nullptr, 128};
  FileChooser mFileChooser;
  IFilePromptClient* mPromptClient = nullptr;
  std::unique_ptr<X11View> mView;
  mutable int mWantedScale = -1;     // -1: not known yet
  mutable double mQtHostRatio = 0.0; // 0: not read yet
  int mAppliedScale = -1;
};
