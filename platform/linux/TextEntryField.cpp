/*
 * Edits one line of UTF-8 text in a framed field and draws it. OnKey changes the text, caret and
 * selection and tells the caller whether to commit, cancel or go on. The caret is a byte offset
 * that the boundary methods keep between whole code points, and the selection is either everything
 * or nothing. TextOrigin works out where the text starts and updates the scroll offset, and both
 * Draw and PlaceCaret take their positions from it.
 */
#include "platform/linux/TextEntryField.h"

#include "raster/RasterDraw.h"

#include <X11/keysym.h>

#include <algorithm>

namespace {

constexpr uint32_t kSelectionColour = 0xFFB4D5FE;
const char kEllipsis[] = "\xE2\x80\xA6";

// Continuation bytes have 10 as their top two bits.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

TextEntryField::TextEntryField(RasterRect frame, const char* text, const TextEntryLook& look,
                               std::unique_ptr<RasterCachedFont> font)
    : mFrame(frame), mLook(look), mFont(std::move(font)), mText(text ? text : ""),
      mCaret(mText.size()) {}

// The right and bottom edges are outside, as in the raster rectangles.
bool TextEntryField::Contains(int x, int y) const {
  return x >= mFrame.left && x < mFrame.right && y >= mFrame.top && y < mFrame.bottom;
}

// In "aé", the bytes 61 C3 A9, the boundary before offset 3 is 1, since A9 is only a continuation.
size_t TextEntryField::PreviousBoundary(size_t at) const {
  if (at == 0)
    return 0;
  --at;
  while (at > 0 && IsContinuation(mText[at]))
    --at;
  return at;
}

size_t TextEntryField::NextBoundary(size_t at) const {
  if (at >= mText.size())
    return mText.size();
  ++at;
  while (at < mText.size() && IsContinuation(mText[at]))
    ++at;
  return at;
}

void TextEntryField::Insert(const char* typed) {
  // Typing over a selection replaces the whole text, so the caret has to return to 0 before the
  // insertion.
  if (mAllSelected) {
    mText.clear();
    mCaret = 0;
    mAllSelected = false;
  }
  const std::string piece(typed);
  mText.insert(mCaret, piece);
  mCaret += piece.size();
}

void TextEntryField::EraseBefore() {
  // At the start of the text both offsets are 0 and nothing is erased.
  const size_t from = PreviousBoundary(mCaret);
  mText.erase(from, mCaret - from);
  mCaret = from;
}

void TextEntryField::EraseAfter() {
  mText.erase(mCaret, NextBoundary(mCaret) - mCaret);
}

TextEntryField::KeyResult TextEntryField::OnKey(unsigned long keysym, const char* typed) {
  // The caret shows at once after a key, whatever its blink state was.
  mCaretOn = true;
  switch (keysym) {
  case XK_Return:
  case XK_KP_Enter:
  case XK_Tab:
  case XK_ISO_Left_Tab:
  case XK_KP_Tab:
    return KeyResult::kCommit;
  case XK_Escape:
    return KeyResult::kCancel;
  case XK_BackSpace:
  case XK_Delete:
  case XK_KP_Delete:
    if (mAllSelected) {
      mText.clear();
      mCaret = 0;
      mAllSelected = false;
    } else if (keysym == XK_BackSpace) {
      EraseBefore();
    } else {
      EraseAfter();
    }
    // Reported even when there was nothing to delete.
    return KeyResult::kEdited;
  case XK_Left:
  case XK_KP_Left:
    // With everything selected, Left goes to the start of the text and Right to its end, and the
    // selection is dropped without a further step.
    mCaret = mAllSelected ? 0 : PreviousBoundary(mCaret);
    mAllSelected = false;
    return KeyResult::kMoved;
  case XK_Right:
  case XK_KP_Right:
    mCaret = mAllSelected ? mText.size() : NextBoundary(mCaret);
    mAllSelected = false;
    return KeyResult::kMoved;
  case XK_Home:
  case XK_KP_Home:
  case XK_Up:
  case XK_KP_Up:
    mCaret = 0;
    mAllSelected = false;
    return KeyResult::kMoved;
  case XK_End:
  case XK_KP_End:
  case XK_Down:
  case XK_KP_Down:
    mCaret = mText.size();
    mAllSelected = false;
    return KeyResult::kMoved;
  default:
    break;
  }
  // Control characters (what Ctrl+letter types) edit nothing.
  if (!typed || static_cast<unsigned char>(typed[0]) < 0x20 || typed[0] == 0x7F)
    return KeyResult::kIgnored;
  Insert(typed);
  return KeyResult::kEdited;
}

// Returns the column of the text's first pixel relative to the inner box; it is negative while the
// text is scrolled.
int TextEntryField::TextOrigin(int innerWidth, int textWidth) {
  if (textWidth <= innerWidth) {
    mScroll = 0;
    if (mLook.align == kRasterTextCentre)
      return (innerWidth - textWidth) / 2;
    return mLook.align == kRasterTextRight ? innerWidth - textWidth : 0;
  }
  // Wider than the field: scroll just enough to keep the caret in view.
  const int caretX = mFont->MeasureText(mText.data(), int(mCaret));
  // With 100 pixels of room and the caret at 150, the scroll becomes 51 and the caret lands on
  // column 99, the last one.
  if (caretX - mScroll > innerWidth - 1)
    mScroll = caretX - innerWidth + 1;
  if (caretX < mScroll)
    mScroll = caretX;
  // Deleting can leave the old scroll too large. For text 180 wide in 100 pixels the limit is 81,
  // which puts a caret at the end on column 99.
  mScroll = std::clamp(mScroll, 0, textWidth - innerWidth + 1);
  return -mScroll;
}

void TextEntryField::PlaceCaret(int x) {
  const int innerWidth = (mFrame.right - mFrame.left) - 2 * Inset();
  const int origin = TextOrigin(innerWidth, mFont->MeasureText(mText.c_str(), -1));
  // The click as a distance in pixels from the start of the text.
  const int target = x - mFrame.left - Inset() - origin;
  size_t best = 0;
  int bestDistance = std::abs(target);
  // NextBoundary stays at the text's size once there, so the break below ends the loop; for empty
  // text it gives 0 and the loop does not run.
  for (size_t at = NextBoundary(0); at <= mText.size() && at > 0; at = NextBoundary(at)) {
    const int distance = std::abs(mFont->MeasureText(mText.data(), int(at)) - target);
    // The nearest boundary wins, and the earlier one on a tie: with boundaries at 0, 10 and 20, a
    // target of 14 picks 10.
    if (distance < bestDistance) {
      best = at;
      bestDistance = distance;
    }
    if (at == mText.size())
      break;
  }
  mCaret = best;
  mAllSelected = false;
  mCaretOn = true;
}

std::string TextEntryField::Truncated(int width) const {
  const int ellipsisWidth = mFont->MeasureText(kEllipsis, -1);
  size_t end = mText.size();
  // Whole characters are dropped from the end. If not even one fits, the ellipsis stands alone.
  while (end > 0 && mFont->MeasureText(mText.data(), int(end)) + ellipsisWidth > width)
    end = PreviousBoundary(end);
  return mText.substr(0, end) + kEllipsis;
}

void TextEntryField::Draw(RasterBitmap* dest) {
  if (!dest || !dest->GetBits())
    return;
  const int width = mFrame.right - mFrame.left, height = mFrame.bottom - mFrame.top;
  // Coordinates start at 0, so dest holds the field alone and its first pixel is the frame's
  // corner.
  RasterFillRect(dest, 0, 0, width, height, mLook.background, 1.0f, kRasterBlendCopy);
  const int inset = Inset();
  // The bitmap may be smaller than the frame; the smaller size keeps the inner bitmap within
  // dest's pixels.
  const int innerWidth = std::min(width, dest->GetWidth()) - 2 * inset;
  const int innerHeight = std::min(height, dest->GetHeight());
  if (innerWidth <= 0 || innerHeight <= 0)
    return;
  // The inner box as a bitmap of its own, so that the text is clipped to it.
  RasterWrapperBitmap inner(dest->GetBits() + inset, innerWidth, innerHeight, dest->GetRowSpan());

  const int lineHeight = mFont->GetLineHeight();
  // Negative when the line is taller than the field; the overhang is then cut off evenly at top
  // and bottom.
  const int top = (innerHeight - lineHeight) / 2;
  const int textWidth = mFont->MeasureText(mText.c_str(), -1);
  mFont->SetTextColor(mLook.textColour);
  if (mAllSelected && textWidth > innerWidth) {
    // Not yet edited: the tail gives way, as a field shows a value too long for it.
    const std::string shown = Truncated(innerWidth);
    const int shownWidth = mFont->MeasureText(shown.c_str(), -1);
    RasterFillRect(&inner, 0, top, shownWidth, lineHeight, kSelectionColour, 1.0f,
                   kRasterBlendCopy);
    mFont->DrawText(&inner, shown.c_str(), -1, RasterRect{0, top, innerWidth, top + lineHeight},
                    kRasterTextLeft);
    return;
  }
  const int origin = TextOrigin(innerWidth, textWidth);
  if (mAllSelected && !mText.empty())
    RasterFillRect(&inner, origin, top, textWidth, lineHeight, kSelectionColour, 1.0f,
                   kRasterBlendCopy);
  // The origin already contains the alignment and scroll, so the text is drawn left-aligned and
  // only the inner bitmap clips it.
  mFont->DrawText(&inner, mText.c_str(), -1,
                  RasterRect{origin, top, origin + textWidth + 1, top + lineHeight},
                  kRasterTextLeft | kRasterTextNoClip);
  if (mCaretOn && !mAllSelected) {
    const int caretX = origin + mFont->MeasureText(mText.data(), int(mCaret));
    // The caret is moved left if it would stick out: with 100 pixels of room and a caret 2 wide,
    // column 99 becomes 98.
    RasterFillRect(&inner, std::min(caretX, innerWidth - mLook.pixelsPerPoint), top,
                   mLook.pixelsPerPoint, lineHeight, mLook.textColour, 1.0f, kRasterBlendCopy);
  }
}
