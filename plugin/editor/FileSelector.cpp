#include "plugin/editor/FileSelector.h"

#include "framework/IAudioPlugin.h"
#include "graphics/IGraphics.h"

FileSelector::FileSelector(IAudioPlugin* plug, IResponseFilePicks* picks, int x, int y,
                           int paramIdx, const IBitmap* bitmap)
    : IContactControl(plug, x, y, paramIdx, bitmap), mPicks(picks) {}

void FileSelector::OnMouseUp(int, int, IMouseMod) {
  mValue.Set(0.0);
  IGraphics* graphics = GetGUI();
  mInMouseUp = true;
  // A click while a prompt is open only releases the button.
  if (!graphics || !graphics->PromptForFile(this, kFileActionOpen, "", kExtensions))
    ReportRelease();
  mInMouseUp = false;
}

void FileSelector::OnFilePromptDone(const char* path, bool unavailable) {
  mPicks->OnResponseFilePicked(path, unavailable);
  // The parameter stayed pressed while the chooser was open, and the editor's tick has shown
  // that on the button since: the release is reported now.
  mValue.Set(0.0);
  ReportRelease();
}

void FileSelector::ReportRelease() {
  if (mInMouseUp) {
    SetDirty(true);
    return;
  }
  mPlug->BeginParamGesture(mParamIdx, true);
  SetDirty(true);
  mPlug->EndParamGesture(mParamIdx, true);
}
