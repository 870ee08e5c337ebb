#pragma once
// The editor in a top-level X11 window of the program's own: the plug-in's view embedded in it,
// a status line under it. Closing the window hides it; the correction keeps running. Main thread
// throughout; the window's X events are read on the main loop.

#include "tools/desktop/DesktopPlugin.h"
#include "tools/desktop/MainLoop.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

class EditorWindow {
public:
  EditorWindow(MainLoop& loop, DesktopPlugin& plugin);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Opens the window on display (empty: $DISPLAY) with the editor in it, or maps it again. False
  // with the reason in error.
  bool Show(const std::string& display, std::string& error);
  void Hide();
  bool Shown() const { return mShown; }
  // The editor asked for another size.
  bool Resize(uint32_t width, uint32_t height);
  void SetStatus(const std::string& status);

private:
  void Close();
  void ReadEvents();
  void DrawStatus();
  void SetProperties();

  MainLoop& mLoop;
  DesktopPlugin& mPlugin;
  Display* mDisplay = nullptr;
  std::string mDisplayName;
  Window mWindow = 0;
  GC mGc = nullptr;
  int mSource = 0;
  Atom mDeleteWindow = 0;
  bool mEditorCreated = false;
  bool mShown = false;
  uint32_t mEditorWidth = 0;
  uint32_t mEditorHeight = 0;
  std::string mStatus;
};
