#pragma once
// The Linux half of the graphics core: resources come from the shared object itself (no bundle
// on disk), fonts are registered with the process's font layer, paths follow the XDG layout.

#include "framework/Containers.h"
#include "graphics/IGraphics.h"

class IGraphicsLinux : public IGraphics {
public:
  // Main thread.
  IGraphicsLinux(IAudioPlugin* plug, int width, int height, int fps);
  // Main thread.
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
  bool PromptForFile(FastString* filename, int action, const char* directory,
                     const char* extensions) override;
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

private:
  FastString mBundleID{nullptr, 128};
};
