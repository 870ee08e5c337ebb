#pragma once
// The button that loads a headphone response file. It presses like a contact; its release asks
// the platform for a csv or txt file and, once the prompt is over, hands what was chosen to the
// plug-in's model and reports the parameter's release, whose reaction reads the file and shows
// its status, or the pick's note. The selector keeps no path of its own.
// The prompt runs beside the host's main loop, so the release may complete after the mouse
// button came up; it then brings its own gesture.

#include "graphics/IControls.h"
#include "graphics/IGraphics.h"

// Where a pick goes: the plug-in's model.
class IResponseFilePicks {
public:
  // Main thread: path is the chosen file, or null when none was chosen; unavailable when no
  // prompt could be shown.
  virtual void OnResponseFilePicked(const char* path, bool unavailable) = 0;

protected:
  ~IResponseFilePicks() = default;
};

class FileSelector : public IContactControl, private IFilePromptClient {
public:
  static constexpr const char* kExtensions = "csv txt";
  // What the status label says when no prompt could be shown, and when a chosen path is refused.
  static constexpr const char* kNoChooserText = "NO FILE CHOOSER INSTALLED (ZENITY OR KDIALOG)";
  static constexpr const char* kPathTooLongText = "NOT LOADED: ITS PATH IS OVER 1024 BYTES LONG";

  FileSelector(IAudioPlugin* plug, IResponseFilePicks* picks, int x, int y, int paramIdx,
               const IBitmap* bitmap);

  // Editor thread, whatever the buttons.
  void OnMouseUp(int x, int y, IMouseMod mod) override;

private:
  // Editor thread.
  void OnFilePromptDone(const char* path, bool unavailable) override;
  // The value 0.0 to the plug-in, inside the press's gesture or in one of its own.
  void ReportRelease();

  IResponseFilePicks* mPicks;
  bool mInMouseUp = false;
};
