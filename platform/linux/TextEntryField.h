#pragma once
// The inline text field the X11 view draws over the editor: its text, caret and the editing keys,
// and its picture. It knows nothing of X but keysyms; the view places it, routes keys and clicks
// to it and puts its picture on screen. Main thread only.

#include "platform/linux/RasterCachedFont.h"
#include "raster/RasterBitmap.h"

#include <memory>
#include <string>

struct TextEntryLook {
  uint32_t textColour = 0xFF000000;
  uint32_t background = 0xFFFFFFFF;
  int align = kRasterTextCentre;
  int pixelsPerPoint = 1; // 1 at half scale, 2 at full scale
};

class TextEntryField {
public:
  enum class KeyResult { kIgnored, kEdited, kMoved, kCommit, kCancel };

  // frame: window pixels. The text starts out selected as a whole, so typing replaces it.
  TextEntryField(RasterRect frame, const char* text, const TextEntryLook& look,
                 std::unique_ptr<RasterCachedFont> font);

  // keysym with the modifiers applied; typed: the UTF-8 text the key types (may be empty).
  KeyResult OnKey(unsigned long keysym, const char* typed);
  // A press at window pixel x inside the frame: the caret goes to the nearest character edge.
  void PlaceCaret(int x);
  bool Contains(int x, int y) const;
  // Toggles the caret's blink phase.
  void Blink() { mCaretOn = !mCaretOn; }

  const std::string& GetText() const { return mText; }
  const RasterRect& GetFrame() const { return mFrame; }
  size_t GetCaret() const { return mCaret; }
  bool AllSelected() const { return mAllSelected; }

  // Draws the field into dest, whose (0, 0) is the frame's top-left corner.
  void Draw(RasterBitmap* dest);

private:
  void Insert(const char* typed);
  void EraseBefore();
  void EraseAfter();
  size_t PreviousBoundary(size_t at) const;
  size_t NextBoundary(size_t at) const;
  int Inset() const { return 2 * mLook.pixelsPerPoint; }
  // Where the text starts, in pixels from the inner box's left edge.
  int TextOrigin(int innerWidth, int textWidth);
  // The text cut at its tail to fit width, with an ellipsis.
  std::string Truncated(int width) const;

  RasterRect mFrame;
  TextEntryLook mLook;
  std::unique_ptr<RasterCachedFont> mFont;
  std::string mText;
  size_t mCaret; // a byte offset at a code point boundary
  bool mAllSelected = true;
  bool mCaretOn = true;
  int mScroll = 0; // pixels the text is moved left while it is wider than the field
};
