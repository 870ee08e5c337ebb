#pragma once
// The button that loads a headphone response file. It presses like a contact; its release asks
// the platform for a csv or txt file and, once the prompt is over, keeps the chosen path (the
// previous one on cancel) and reports the parameter's release, whose reaction reads the file and
// shows its status, or the selector's note.
// The prompt runs beside the host's main loop, so the release may complete after the mouse
// button came up; it then brings its own gesture.

#include "graphics/IControls.h"
#include "graphics/IGraphics.h"
#include "plugin/editor/ResponsePath.h"

class FileSelector : public IContactControl, private IFilePromptClient {
public:
  static constexpr const char* kExtensions = "csv txt";
  // What the status label says when no prompt could be shown, and when a chosen path is refused.
  static constexpr const char* kNoChooserText = "NO FILE CHOOSER INSTALLED (ZENITY OR KDIALOG)";
  static constexpr const char* kPathTooLongText = "NOT LOADED: ITS PATH IS OVER 1024 BYTES LONG";

  FileSelector(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  // Editor thread, whatever the buttons.
  void OnMouseUp(int x, int y, IMouseMod mod) override;

  // The path string, owned here; read and written with the plug-in's lock held.
  FastString* GetPathString() { return mPath.Text(); }
  // Plug-in lock held: a note about the last prompt (no chooser, a refused path) that the status
  // label shows instead of the file's status, once; null without one.
  const char* TakeNote();

private:
  // Editor thread.
  void OnFilePromptDone(const char* path, bool unavailable) override;
  // Plug-in lock held: keeps path when it fits in presets and state; otherwise the note that
  // refuses it.
  const char* AcceptChosenPath(const char* path);
  // The value 0.0 to the plug-in, inside the press's gesture or in one of its own.
  void ReportRelease();

  ResponsePath mPath;
  const char* mNote = nullptr;
  bool mInMouseUp = false;
};
