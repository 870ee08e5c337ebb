#pragma once
// The Linux half of the graphics core: resources come from the shared object itself (no bundle
// on disk), fonts are registered with the process's font layer, paths follow the XDG layout.

#include "framework/Containers.h"
#include "graphics/IGraphics.h"
#include "platform/linux/FileChooser.h"

class IGraphicsLinux : public IGraphics {
public:
  // Main thread.
  IGraphicsLinux(IAudioPlugin* plug, int width, int height, int fps);
  // Main thread: a chooser still open is ended without telling its client, whose plug-in is
  // going away.
  ~IGraphicsLinux() override;

  // Main thread. Kept for the plug-in's identity; built-in resources need no bundle to be found.
  void SetBundleID(const char* id) { mBundleID.Set(id); }
  const char* GetBundleID() const { return mBundleID.Get(); }

  // Window system. The X11 view is not part of this class yet: there is no window, nothing to
  // draw to, prompt in or time, and the operations below answer so (false, null, nothing done).
  void DrawScreen(const IRECT* rect) override;
  bool WindowIsOpen() override;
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
  bool OpenURL(const char* url) override;
  void SetParamChangeTimer(int ticks) override;
  void CancelParamChangeTimer() override;
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override;
  void UpdateTooltips() override;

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

  FastString mBundleID{nullptr, 128};
  FileChooser mFileChooser;
  IFilePromptClient* mPromptClient = nullptr;
};
