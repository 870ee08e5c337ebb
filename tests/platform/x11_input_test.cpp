// The event bridge's translations and the text field's editing, without a server: keysyms to the
// core's key values, modifier state, the double-click rule, the desktop's settings property, and
// what each editing key does to the field's text.

#include "platform/linux/TextEntryField.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/XSettings.h"
#include "raster/RasterDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Xlib's macros (None, Bool) would break the headers above, so its users come last.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// A zero in the second column means the keysym has no key value. Letters fold to upper case, so
// XK_a (0x61) and a shifted XK_A would both mean 'A', while the keypad, punctuation and accented
// letters give 0 even where a similar main key has a value.
TEST(X11Keys, KeysymsBecomeTheCoresKeyValues) {
  const struct {
    unsigned long keysym;
    int key;
  } cases[] = {
      {XK_a, 'A'},      {XK_z, 'Z'},      {XK_Q, 'Q'},        {XK_0, '0'},     {XK_9, '9'},
      {XK_space, 0x20}, {XK_Prior, 0x21}, {XK_Next, 0x22},    {XK_End, 0x23},  {XK_Home, 0x24},
      {XK_Left, 0x25},  {XK_Up, 0x26},    {XK_Right, 0x27},   {XK_Down, 0x28}, {XK_Return, 0},
      {XK_Tab, 0},      {XK_Escape, 0},   {XK_BackSpace, 0},  {XK_F1, 0},      {XK_KP_1, 0},
      {XK_KP_Up, 0},    {XK_exclam, 0},   {XK_adiaeresis, 0}, {XK_Shift_L, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyValueFromKeysym(c.keysym), c.key) << "keysym 0x" << std::hex << c.keysym;
}

TEST(X11Keys, ModifierStateSetsShiftControlAndAltOnly) {
  // The Mod4, Button1 and Lock bits are set on purpose: they must be dropped, so L stays false
  // although the left button's bit is in the state.
  const IMouseMod all =
      ModifiersFromState(ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Button1Mask | LockMask);
  EXPECT_TRUE(all.S && all.C && all.A);
  EXPECT_FALSE(all.L || all.R || all.W);
  const IMouseMod control = ModifiersFromState(ControlMask);
  EXPECT_TRUE(control.C);
  EXPECT_FALSE(control.S || control.A);
}

// Both limits are inclusive: a press at 1000 pairs with one at 1400 but not at 1401. Distance is
// taken on each axis alone, since (14, 6) lies 4 pixels off in x and in y, about 5.7 in a straight
// line, and still counts.
TEST(DoubleClick, WithinTimeAndFourPixels) {
  const struct {
    const char* what;
    unsigned long time2;
    int x2, y2;
    bool isDouble;
  } cases[] = {
      {"same place at once", 1100, 10, 10, true}, {"at the limit", 1400, 14, 6, true},
      {"one ms too late", 1401, 10, 10, false},   {"five pixels right", 1100, 15, 10, false},
      {"five pixels up", 1100, 10, 5, false},
  };
  for (const auto& c : cases) {
    // A new tracker for each case, so that no press of an earlier case can pair with this one.
    DoubleClickTracker tracker(400);
    EXPECT_FALSE(tracker.Press(1000, 10, 10));
    EXPECT_EQ(tracker.Press(c.time2, c.x2, c.y2), c.isDouble) << c.what;
  }
  DoubleClickTracker tracker(400);
  EXPECT_FALSE(tracker.Press(0xFFFFFF00ul, 0, 0));
  // Server time is 32 bits wide, but unsigned long can be 64. The gap has to be taken modulo 2^32:
  // from 0xFFFFFF00 to 0x10 is 0x110, or 272 ms, within the 400.
  EXPECT_TRUE(tracker.Press(0x00000010ul, 0, 0)) << "across the server clock's wrap";
  EXPECT_FALSE(tracker.Press(0x00000020ul, 0, 0)) << "a third press starts over";
  // The third press opened a new pair, so without Forget the next one, 16 ms later at the same
  // place, would complete a double click.
  tracker.Forget();
  EXPECT_FALSE(tracker.Press(0x00000030ul, 0, 0));
}

// A _XSETTINGS_SETTINGS value: a string, a colour, then the integer.
std::vector<uint8_t> SettingsFixture(bool bigEndian) {
  std::vector<uint8_t> d;
  // Appends the low n bytes of v in the chosen order: 250 in four bytes is FA 00 00 00
  // little-endian and 00 00 00 FA big-endian.
  auto card = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      d.push_back(uint8_t(v >> (8 * (bigEndian ? n - 1 - i : i))));
  };
  // The stored length leaves out the padding: "Net/ThemeName" is written as 13 and followed by
  // three zeros. Padding by the whole buffer's size works because every setting starts at a
  // multiple of four.
  auto name = [&](const char* text) {
    const size_t n = std::strlen(text);
    card(uint32_t(n), 2);
    d.insert(d.end(), text, text + n);
    while (d.size() % 4)
      d.push_back(0);
    card(7, 4); // last change serial
  };
  // The first byte names the byte order of all the numbers after it; three unused bytes fill the
  // word.
  d.push_back(bigEndian ? 1 : 0);
  d.insert(d.end(), 3, 0);
  card(42, 4); // serial
  card(3, 4);  // settings
  // Each setting opens with its type (1 string, 2 colour, 0 integer) and a pad byte. The wanted
  // integer stands last, so a search that steps wrongly over the string's padding or the colour's
  // eight bytes misses it.
  d.push_back(1), d.push_back(0), name("Net/ThemeName"), card(5, 4);
  d.insert(d.end(), {'A', 'd', 'w', 'a', 'i', 0, 0, 0});
  d.push_back(2), d.push_back(0), name("Gtk/Colour"), d.insert(d.end(), 8, 0x80);
  d.push_back(0), d.push_back(0), name("Net/DoubleClickTime"), card(250, 4);
  return d;
}

TEST(XSettings, FindsTheIntegerInEitherByteOrderAndNeverReadsPastTheEnd) {
  for (bool big : {false, true}) {
    const std::vector<uint8_t> d = SettingsFixture(big);
    int32_t value = 0;
    EXPECT_TRUE(FindXSettingsInteger(d.data(), d.size(), "Net/DoubleClickTime", &value));
    EXPECT_EQ(value, 250);
    EXPECT_FALSE(FindXSettingsInteger(d.data(), d.size(), "Net/ThemeName", &value))
        << "a string is no integer";
    EXPECT_FALSE(FindXSettingsInteger(d.data(), d.size(), "Net/CursorBlink", &value));
    // The integer's value is the last four bytes, so every shorter prefix lacks part of it and
    // must fail, the empty one included. Each prefix is copied to a vector of its own, so a read
    // past its size also leaves the vector's elements.
    for (size_t cut = 0; cut < d.size(); ++cut) {
      const std::vector<uint8_t> part(d.begin(), d.begin() + long(cut));
      EXPECT_FALSE(FindXSettingsInteger(part.data(), part.size(), "Net/DoubleClickTime", &value))
          << "cut at " << cut;
    }
  }
}

// The field takes over the font, so the caller keeps only the field. Its rectangle, 42 by 21, is
// what the drawing test's bitmap sizes and pixel bounds rely on.
std::unique_ptr<TextEntryField> Field(const char* text) {
  SystemFontRequest request;
  request.face = "Arial";
  request.height = 11;
  auto font = std::make_unique<RasterCachedFont>();
  font->SetFont(CreateSystemFont(request), kRasterFontOwnsFont | kRasterFontSystemText);
  return std::make_unique<TextEntryField>(RasterRect{0, 0, 42, 21}, text, TextEntryLook(),
                                          std::move(font));
}

TEST(TextEntryField, EditingKeys) {
  using Result = TextEntryField::KeyResult;
  const struct {
    const char* what;
    // Each key is a keysym with the UTF-8 text it types, empty for keys that type nothing.
    std::vector<std::pair<unsigned long, const char*>> keys;
    const char* text;
    Result last;
  } cases[] = {
      {"typing replaces the preselected text", {{XK_5, "5"}}, "5", Result::kEdited},
      {"backspace clears the selection", {{XK_BackSpace, ""}}, "", Result::kEdited},
      {"End, then backspace", {{XK_End, ""}, {XK_BackSpace, ""}}, "12.", Result::kEdited},
      {"Home, then delete", {{XK_Home, ""}, {XK_Delete, ""}}, "2.5", Result::kEdited},
      {"left of the end, insert",
       {{XK_Right, ""}, {XK_Left, ""}, {XK_7, "7"}},
       "12.75",
       Result::kEdited},
      {"control characters type nothing", {{XK_a, "\x01"}}, "12.5", Result::kIgnored},
      {"Return commits", {{XK_KP_Enter, ""}}, "12.5", Result::kCommit},
      {"Tab commits", {{XK_Tab, ""}}, "12.5", Result::kCommit},
      {"Escape cancels", {{XK_Escape, ""}}, "12.5", Result::kCancel},
      {"a two-byte letter erased whole",
       {{XK_End, ""}, {XK_udiaeresis, "\xC3\xBC"}, {XK_BackSpace, ""}},
       "12.5",
       Result::kEdited},
  };
  // Every case starts with "12.5" fully selected, so the first key decides what becomes of the
  // selection. Right drops it at the end, Left then steps before the 5, and typing 7 gives
  // "12.75". Only the last key's result is checked.
  for (const auto& c : cases) {
    std::unique_ptr<TextEntryField> field = Field("12.5");
    Result last = Result::kIgnored;
    for (const auto& key : c.keys)
      last = field->OnKey(key.first, key.second);
    EXPECT_EQ(field->GetText(), c.text) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
}

TEST(TextEntryField, DrawsWhiteWithBlackTextAndItsCaret) {
  std::unique_ptr<TextEntryField> field = Field("-3.5 dB");
  // End drops the initial selection and puts the caret behind the text.
  field->OnKey(XK_End, "");
  RasterMemBitmap picture(42, 21);
  field->Draw(&picture);
  int black = 0, white = 0;
  // Only exact black and exact white are counted; blended edge pixels fall in neither sum. More
  // than 441 of the 882 pixels must be white.
  for (int i = 0; i < 42 * 21; ++i) {
    black += picture.GetBits()[i] == 0xFF000000u;
    white += picture.GetBits()[i] == 0xFFFFFFFFu;
  }
  EXPECT_GT(white, 42 * 21 / 2) << "a white field";
  EXPECT_GT(black, 10) << "black text and caret";

  // A value too long for the field stays inside it, cut at its tail, and scrolled once edited.
  for (bool edited : {false, true}) {
    std::unique_ptr<TextEntryField> longField = Field("20000.000000000 Hz and more");
    if (edited)
      longField->OnKey(XK_End, "");
    RasterMemBitmap wider(60, 21);
    // A marker colour fills the wider bitmap first, so that any pixel the field touches from
    // column 42 on shows up.
    RasterFillRect(&wider, 0, 0, 60, 21, 0xFF123456u, 1.0f, kRasterBlendCopy);
    longField->Draw(&wider);
    for (int y = 0; y < 21; ++y)
      for (int x = 42; x < 60; ++x)
        ASSERT_EQ(wider.GetBits()[y * wider.GetRowSpan() + x], 0xFF123456u)
            << "drawn outside the field at " << x << ", " << y << (edited ? " (edited)" : "");
  }
}

} // namespace
