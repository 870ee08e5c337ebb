#include "plugin/editor/FileSelector.h"

#include "framework/IAudioPlugin.h"
#include "graphics/IGraphics.h"

#include <mutex>

FileSelector::FileSelector(IAudioPlugin* plug, int x, int y, int paramIdx, const IBitmap* bitmap)
    : IContactControl(plug, x, y, paramIdx, bitmap) {}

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
  {
    std::lock_guard<std::recursive_mutex> lock(mPlug->GetMutex());
    mNote = unavailable ? kNoChooserText : nullptr;
    if (path)
      mNote = AcceptChosenPath(path);
  }
  ReportRelease();
}

const char* FileSelector::AcceptChosenPath(const char* path) {
  return mPath.Set(path) ? nullptr : kPathTooLongText;
}

const char* FileSelector::TakeNote() {
  const char* note = mNote;
  mNote = nullptr;
  return note;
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
