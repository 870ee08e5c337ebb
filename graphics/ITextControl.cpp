#include "graphics/IControls.h"
#include "graphics/IGraphics.h"
#include "raster/RasterFont.h"

ITextControl::ITextControl(IAudioPlugin* plug, const IRECT* area, const IText* style,
                           const char* text)
    : IControl(plug, -1, area ? *area : IRECT()), mText(style ? *style : IText()), mStr(text) {}

void ITextControl::SetTextFromPlug(const char* text) {
  if (mStr.Equals(text))
    return;
  // The text goes in before the mark: a redraw between the two would clear the mark and draw
  // the old text, leaving the label stale.
  mStr.Store(text);
  SetDirty(false);
}

void ITextControl::Draw(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  mStr.Load(text);
  if (!IsGrayed()) {
    graphics->DrawIText(&mText, text, &mRECT, mFormat);
    return;
  }
  // Greyed out: the same text at a third of its opacity.
  IText dimmed = mText;
  dimmed.mColor = IColor((uint32_t(mText.mColor.A() / 3) << 24) | (mText.mColor.value & 0xFFFFFF));
  graphics->DrawIText(&dimmed, text, &mRECT, mFormat);
  mText.mCached = dimmed.mCached;
}

bool ITextControl::IsHit(int x, int y) {
  return mValued && mRECT.Contains(x, y);
}

IControl* ITextControl::TextEntryFor(IMouseMod mod, bool doubleClick) {
  return mValued && (mod.R || doubleClick) ? mValued : nullptr;
}

void ITextControl::Rescale(IGraphics*) {
  mText.mCached = nullptr;
}
