// The system font layer and the cached raster font: faces found by name, line heights, and text
// drawn into raster bitmaps with the graphics core's format flags.

#include "platform/linux/FontRegistry.h"
#include "platform/linux/RasterCachedFont.h"
#include "platform/linux/Resources.h"
#include "platform/linux/SystemFont.h"
#include "raster/RasterDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Colours are 0xAARRGGBB, both opaque here.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Registers the three built-in fonts once for the whole suite, each under the alias the editor
// asks for. Tests then take a bare system font from System() to look at names and heights, or a
// drawing font from Cached() to look at pixels.
class FontTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const struct {
      const char* file;
      const char* alias;
    } fonts[] = {{"img/AGENCYB.TTF", "Agency FB"},
                 {"img/consolab.ttf", "Consolas"},
                 {"img/bahnschrift.ttf", "Bahnschrift"}};
    for (const auto& font : fonts) {
      const BuiltInResource* resource = FindBuiltInResource(font.file, "ttf");
      ASSERT_NE(resource, nullptr) << font.file << " is not built in";
      ASSERT_TRUE(RegisterFontData(resource->data, resource->size, font.alias)) << font.file;
    }
  }

  static std::unique_ptr<SystemFont> System(const char* face, int height, bool bold = false,
                                            int quality = kFontQualityDefault) {
    SystemFontRequest request;
    request.face = face;
    request.height = height;
    request.weight = bold ? 700 : 400;
    request.quality = quality;
    return std::unique_ptr<SystemFont>(CreateSystemFont(request));
  }

  static std::unique_ptr<RasterCachedFont> Cached(const char* face, int height, bool bold = false,
                                                  int quality = kFontQualityDefault) {
    // Ownership leaves the unique_ptr here and passes to the cached font through
    // kRasterFontOwnsFont. Without that flag the system font would have no owner, and without
    // release() it would have two.
    SystemFont* system = System(face, height, bold, quality).release();
    if (!system)
      return nullptr;
    auto font = std::make_unique<RasterCachedFont>();
    font->SetFont(system, kRasterFontOwnsFont | kRasterFontSystemText);
    // White text on the black that Draw() clears to makes a pixel's green value equal to the
    // glyph's coverage.
    font->SetTextColor(kWhite);
    return font;
  }
};

// Columns and rows that hold pixels differing from the background.
struct Ink {
  // The bounds start inside out so that the first inked pixel sets all four. They name the last
  // inked column and row, not one past it, and mean nothing while Empty() holds.
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  long pixels = 0;
  long sum = 0; // green channel above the background
  // One entry for each inked pixel, in row order, for tests that look at the brightest or the
  // partly covered ones.
  std::vector<int> levels;

  bool Empty() const { return pixels == 0; }
};

Ink InkOf(const RasterBitmap& bmp, uint32_t background = kBlack) {
  Ink ink;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x) {
      // Rows are GetRowSpan() pixels apart, which may be more than the width.
      const uint32_t pixel = bmp.GetBits()[y * bmp.GetRowSpan() + x];
      if (pixel == background)
        continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.pixels;
      // Green stands for all channels, as the text drawn here is white or a white with alpha. A
      // half-covered pixel on black gives about 128, a full one 255.
      const int level = int((pixel >> 8) & 0xFF) - int((background >> 8) & 0xFF);
      ink.sum += level;
      ink.levels.push_back(level);
    }
  return ink;
}

// Each call draws into a new bitmap cleared to black, so the ink of two calls can be compared. The
// length -1 means that the text runs to its terminator.
Ink Draw(RasterFont& font, const char* text, int width, int height, RasterRect rect, int format,
         int* drawnHeight = nullptr) {
  RasterMemBitmap bmp(width, height);
  RasterClear(&bmp, kBlack);
  const int drawn = font.DrawText(&bmp, text, -1, rect, format);
  if (drawnHeight)
    *drawnHeight = drawn;
  return InkOf(bmp);
}

TEST_F(FontTest, FacesAnswerToTheirFamilyAndTheEditorsName) {
  // The rows cover the editor's alias, the same alias in another case, and the family name stored
  // in the font itself. In each case GetFamilyName() reports the font's own family, not the name
  // asked for.
  const struct {
    const char* asked;
    const char* family;
  } cases[] = {
      {"Bahnschrift", "OSP-DIN"},       {"bahnschrift", "OSP-DIN"},  {"OSP-DIN", "OSP-DIN"},
      {"Consolas", "DejaVu Sans Mono"}, {"Agency FB", "Bebas Neue"}, {"Bebas Neue", "Bebas Neue"},
      {"Arial", "Liberation Sans"}, // fontconfig's metric alias, fonts-liberation2
  };
  for (const auto& c : cases) {
    auto font = System(c.asked, 20);
    ASSERT_NE(font, nullptr) << "no font for " << c.asked;
    EXPECT_STREQ(font->GetFamilyName(), c.family) << "face asked for: " << c.asked;
  }
}

TEST_F(FontTest, UnknownFaceStillGivesAFont) {
  auto font = System("No Such Face Anywhere", 20);
  ASSERT_NE(font, nullptr) << "a face that is not installed must fall back to some face";
  EXPECT_GT(font->GetLineHeight(), 0);
}

TEST_F(FontTest, RefusesWhatItCannotDraw) {
  SystemFontRequest base;
  base.face = "Bahnschrift";
  base.height = 20;
  // The lambdas capture nothing, so they convert to plain function pointers and fit in the table.
  const struct {
    const char* what;
    void (*change)(SystemFontRequest&);
  } cases[] = {
      {"height 0", [](SystemFontRequest& r) { r.height = 0; }},
      {"negative height", [](SystemFontRequest& r) { r.height = -12; }},
      {"escapement", [](SystemFontRequest& r) { r.escapement = 900; }},
      {"orientation", [](SystemFontRequest& r) { r.orientation = -900; }},
      {"underline", [](SystemFontRequest& r) { r.underline = true; }},
      {"strike-out", [](SystemFontRequest& r) { r.strikeOut = true; }},
  };
  for (const auto& c : cases) {
    // Starts again from the valid base, so one change at a time is under test and a refusal can be
    // put down to it.
    SystemFontRequest request = base;
    c.change(request);
    std::unique_ptr<SystemFont> font(CreateSystemFont(request));
    EXPECT_EQ(font, nullptr) << "a request with " << c.what << " must fail, not draw wrongly";
  }
}

TEST_F(FontTest, RegistrationRefusesDataThatIsNoFont) {
  static const unsigned char notAFont[] = "certainly not a font file";
  EXPECT_FALSE(RegisterFontData(notAFont, sizeof notAFont, "Broken"));
  // The pointer is valid and the size 0, so the refusal has to come from the size.
  EXPECT_FALSE(RegisterFontData(notAFont, 0, "Broken"));
}

// The graphics core corrects a font's height once: h' = round(h * h / lh). With a line height
// of ascent + descent that one pass lands on the asked height.
TEST_F(FontTest, OneHeightCorrectionReachesTheAskedLineHeight) {
  for (const char* face : {"Bahnschrift", "Consolas", "Agency FB", "Arial"})
    for (int h = 4; h <= 64; ++h) {
      auto first = System(face, h);
      ASSERT_NE(first, nullptr);
      const int lh = first->GetLineHeight();
      ASSERT_GT(lh, 0) << face << " at " << h;
      // Adding 0.5 before the cut to int rounds to nearest. With h = 20 and a line height of 24,
      // 400 / 24 = 16.67 becomes 17. The floor of 2 keeps a very tall line height from turning the
      // second request into height 0, which is refused.
      const int corrected = std::max(2, int(double(h) * h / lh + 0.5));
      auto second = System(face, corrected);
      ASSERT_NE(second, nullptr);
      // One pixel of slack is for rounding, in the corrected height and in the line height it
      // gives.
      EXPECT_NEAR(second->GetLineHeight(), h, 1)
          << face << ": asked for " << h << ", first line height " << lh << ", corrected height "
          << corrected;
    }
}

TEST_F(FontTest, LineHeightGrowsWithTheHeight) {
  for (const char* face : {"Bahnschrift", "Consolas", "Agency FB"}) {
    int previous = 0;
    for (int h = 2; h <= 80; ++h) {
      const int lh = System(face, h)->GetLineHeight();
      // Neighbouring heights may round to the same line height, so equality is allowed. A constant
      // line height would pass this loop, which is why 80 is compared with 10 afterwards.
      EXPECT_GE(lh, previous) << face << " at " << h;
      previous = lh;
    }
    EXPECT_GT(System(face, 80)->GetLineHeight(), System(face, 10)->GetLineHeight()) << face;
  }
}

TEST_F(FontTest, BoldWithoutABoldFaceIsEmboldened) {
  // Open DIN has one regular face: bold must be synthesised.
  auto regular = Cached("Bahnschrift", 36, false);
  auto bold = Cached("Bahnschrift", 36, true);
  const RasterRect rect{0, 0, 400, 60};
  const Ink regularInk = Draw(*regular, "1234 kHz", 400, 60, rect, 0);
  const Ink boldInk = Draw(*bold, "1234 kHz", 400, 60, rect, 0);
  // At least a tenth more total coverage is asked for, so a stray pixel or two cannot pass for
  // bold.
  EXPECT_GT(boldInk.sum, regularInk.sum * 11 / 10) << "bold Bahnschrift is not heavier";
  // Both texts start at the same left edge, so a last inked column further right means wider
  // advances, not just thicker strokes.
  EXPECT_GT(boldInk.right, regularInk.right) << "emboldened glyphs must advance further";

  // The Consolas face is bold already: asking for bold adds nothing.
  auto consolas = Cached("Consolas", 28, false);
  auto consolasBold = Cached("Consolas", 28, true);
  const Ink plain = Draw(*consolas, "-12.5 dB", 400, 60, rect, 0);
  const Ink asked = Draw(*consolasBold, "-12.5 dB", 400, 60, rect, 0);
  EXPECT_EQ(asked.sum, plain.sum) << "a bold face was emboldened a second time";
}

TEST_F(FontTest, AlignmentCodesPlaceTheText) {
  auto font = Cached("Bahnschrift", 30);
  const RasterRect rect{20, 5, 220, 45};
  const Ink left = Draw(*font, "8888", 240, 50, rect, kRasterTextLeft);
  const Ink centre = Draw(*font, "8888", 240, 50, rect, kRasterTextCentre);
  const Ink right = Draw(*font, "8888", 240, 50, rect, kRasterTextRight);
  // The bounds below are sentinels if nothing was drawn, so this has to come first.
  ASSERT_FALSE(left.Empty() || centre.Empty() || right.Empty()) << "text drew nothing";
  // A few pixels are allowed for the blank margin that a glyph carries on its sides.
  EXPECT_NEAR(left.left, rect.left, 3) << "left-aligned text starts away from the left edge";
  EXPECT_NEAR(right.right, rect.right - 1, 3) << "right-aligned text ends away from the right edge";
  // Ink bounds include their last column while the rectangle's right edge is exclusive, hence the
  // - 1: the target centre is (20 + 219) / 2 = 119.5.
  EXPECT_NEAR((centre.left + centre.right) / 2.0, (rect.left + rect.right - 1) / 2.0, 2.0)
      << "centred text is off centre";
  EXPECT_EQ(left.right - left.left, right.right - right.left) << "alignment changed the width";
  EXPECT_GE(left.top, rect.top) << "text starts above the rectangle's top";
}

TEST_F(FontTest, ClipsToTheRectangleUnlessTold) {
  auto font = Cached("Bahnschrift", 30);
  // Forty pixels wide, too narrow for six digits at height 30, so there is something to clip with
  // all three alignments.
  const RasterRect narrow{50, 10, 90, 50};
  for (int align : {kRasterTextLeft, kRasterTextCentre, kRasterTextRight}) {
    const Ink clipped = Draw(*font, "888888", 200, 60, narrow, align);
    ASSERT_FALSE(clipped.Empty());
    EXPECT_GE(clipped.left, narrow.left) << "clipped text left its rectangle, align " << align;
    EXPECT_LT(clipped.right, narrow.right) << "clipped text left its rectangle, align " << align;

    const Ink free = Draw(*font, "888888", 200, 60, narrow, align | kRasterTextNoClip);
    // Which side overflows depends on the alignment: the right for left-aligned text, the left for
    // right-aligned. Either one will do.
    EXPECT_TRUE(free.left < narrow.left || free.right >= narrow.right)
        << "0x100 must let the text run past its rectangle, align " << align;
  }
  // Clipping also cuts rows: a rectangle lower than the glyphs.
  const Ink flat = Draw(*font, "888", 200, 60, {0, 10, 200, 20}, 0);
  EXPECT_LT(flat.bottom, 20);
  const Ink tall = Draw(*font, "888", 200, 60, {0, 10, 200, 20}, kRasterTextNoClip);
  EXPECT_GE(tall.bottom, 20);
}

TEST_F(FontTest, ColourAlphaOnlyWithItsFlag) {
  auto font = Cached("Bahnschrift", 40);
  // White with alpha 0x69, that is 105 of 255.
  font->SetTextColor(0x69FFFFFF);
  const RasterRect rect{0, 0, 200, 50};
  const Ink opaque = Draw(*font, "88", 200, 50, rect, 0);
  const Ink translucent = Draw(*font, "88", 200, 50, rect, kRasterTextUseColourAlpha);
  // The brightest pixel is taken because glyph edges are partly covered and dim in both drawings.
  // A fully covered pixel shows the alpha by itself: 255 without the flag, and 255 * 105 / 255 =
  // 105 over black with it.
  const int brightestOpaque = *std::max_element(opaque.levels.begin(), opaque.levels.end());
  const int brightestTranslucent =
      *std::max_element(translucent.levels.begin(), translucent.levels.end());
  EXPECT_EQ(brightestOpaque, 255) << "without 0x40000000 the colour's alpha must be ignored";
  EXPECT_NEAR(brightestTranslucent, 0x69, 1) << "with 0x40000000 glyphs take the colour's alpha";
}

TEST_F(FontTest, QualityCodeThreeDrawsWithoutAntialiasing) {
  const RasterRect rect{0, 0, 200, 40};
  auto mono = Cached("Bahnschrift", 30, false, kFontQualityNonAntialiased);
  const Ink monoInk = Draw(*mono, "Quillmoor 42", 200, 40, rect, 0);
  ASSERT_FALSE(monoInk.Empty());
  // Full coverage or none is the rule here, and untouched pixels are not in the list, so 255 is
  // the one level left. The assertion stops at the first miss, so as not to report hundreds of
  // pixels.
  for (int level : monoInk.levels)
    ASSERT_EQ(level, 255) << "a monochrome font drew a partly covered pixel";

  for (int quality : {kFontQualityDefault, kFontQualityAntialiased}) {
    auto smooth = Cached("Bahnschrift", 30, false, quality);
    const Ink ink = Draw(*smooth, "Quillmoor 42", 200, 40, rect, 0);
    // One partly covered pixel is enough to prove smoothing.
    EXPECT_TRUE(std::any_of(ink.levels.begin(), ink.levels.end(),
                            [](int level) { return level > 0 && level < 255; }))
        << "quality " << quality << " must be anti-aliased";
  }
}

TEST_F(FontTest, ReturnsTheHeightOfTheLinesDrawn) {
  auto font = Cached("Bahnschrift", 20);
  const int lh = font->GetLineHeight();
  int drawn = 0;
  const Ink one = Draw(*font, "Hz", 100, 100, {0, 0, 100, 100}, 0, &drawn);
  EXPECT_EQ(drawn, lh);
  const Ink two = Draw(*font, "Hz\nHz", 100, 100, {0, 0, 100, 100}, 0, &drawn);
  EXPECT_EQ(drawn, 2 * lh);
  // The second line repeats the first, so its lowest ink should lie one line height further down,
  // give or take a pixel.
  EXPECT_GE(two.bottom, one.bottom + lh - 1) << "the second line is not below the first";

  RasterMemBitmap bmp(50, 20);
  // Five bytes cover "Hz\nHz", so the third line is not counted. The result is the height of the
  // lines laid out, even though the bitmap has just 20 rows.
  EXPECT_EQ(font->DrawText(&bmp, "Hz\nHz\nHz", 5, {0, 0, 50, 20}, 0), 2 * lh)
      << "a counted string must stop at its length";
}

// The text is drawn through a wrapper whose rows sit inside a larger buffer: every pixel of the
// buffer outside the wrapper's width and height must keep its guard value.
TEST_F(FontTest, NeverWritesOutsideTheBitmap) {
  // The buffer is 40 pixels by 11 + 2 * 8 = 27 rows. Each bitmap row is followed by 40 - 23 = 17
  // guard pixels, and eight whole guard rows lie above and below.
  constexpr int kWidth = 23, kHeight = 11, kSpan = 40, kGuardRows = 8;
  constexpr uint32_t kGuard = 0x12345678;
  auto font = Cached("Bahnschrift", 30, true);
  // A fixed seed gives the same byte strings on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> texts = {"88888888", "WMWMWMWM\nWMWM",
                                    "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"};
  for (int i = 0; i < 20; ++i) {
    std::string bytes(size_t(random() % 24), '\0');
    // Bytes run from 1 to 255, leaving out the terminator. Most such strings are not valid UTF-8,
    // which the decoder has to survive without reading past the given length.
    for (char& b : bytes)
      b = char(random() % 255 + 1);
    texts.push_back(bytes);
  }
  // The rectangles hang over each edge of the bitmap, match it, or miss it altogether. The last
  // two span 4294966000 units, more than an int holds, so a width or height worked out as right -
  // left in int would overflow.
  const RasterRect rects[] = {{-40, -30, 10, 5},
                              {15, 5, 80, 40},
                              {-1000, -5, 1000, 5},
                              {0, 0, kWidth, kHeight},
                              {30, 20, 60, 40},
                              {-2147483000, 0, 2147483000, 10},
                              {10, -2147483000, 20, 2147483000}};
  std::vector<uint32_t> buffer(size_t(kSpan) * (kHeight + 2 * kGuardRows), kGuard);
  // The bitmap's first pixel is at index 8 * 40 = 320, behind the upper guard rows.
  uint32_t* bits = buffer.data() + kGuardRows * kSpan;
  RasterWrapperBitmap bmp(bits, kWidth, kHeight, kSpan);
  for (const std::string& text : texts)
    for (const RasterRect& rect : rects)
      for (int align : {0, 1, 2})
        for (int flags : {0, kRasterTextNoClip, kRasterTextNoClip | kRasterTextUseColourAlpha})
          font->DrawText(&bmp, text.c_str(), int(text.size()), rect, align | flags);
  for (size_t i = 0; i < buffer.size(); ++i) {
    // Signed, so that the guard rows above the bitmap come out negative. Index 320 gives offset 0,
    // inside; index 343 gives column 23, the first guard pixel to the right of row 0.
    const long offset = long(i) - kGuardRows * kSpan;
    const bool inside = offset >= 0 && offset / kSpan < kHeight && offset % kSpan < kWidth;
    if (!inside) {
      ASSERT_EQ(buffer[i], kGuard) << "text wrote outside the bitmap at buffer index " << i;
    }
  }
  // If drawing did nothing, all guards would be intact and the loop above would pass; this rules
  // that out.
  EXPECT_NE(std::count(buffer.begin(), buffer.end(), kGuard), long(buffer.size()))
      << "nothing was drawn at all";
}

// Instances share fonts through the process-wide cache; glyphs are made on first use by whichever
// thread draws first.
TEST_F(FontTest, OneSystemFontDrawsTheSameFromManyThreads) {
  constexpr int kThreads = 6;
  auto shared = System("Bahnschrift", 26, true);
  // Sized before the threads start, so each thread fills an element of its own and the outer
  // vector never moves. No lock is needed for the results.
  std::vector<std::vector<uint32_t>> pixels(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // The cached font and the bitmap belong to the thread; the system font underneath is the one
      // object they share.
      RasterCachedFont font;
      font.SetFont(shared.get(), kRasterFontSystemText); // not owned: all threads use it
      font.SetTextColor(kWhite);
      RasterMemBitmap bmp(300, 40);
      // The start moves through x = 0 to 3 and the passes pile up in one bitmap. Each thread makes
      // the same passes in the same order, so the final pixels must agree.
      for (int i = 0; i < 20; ++i)
        font.DrawText(&bmp, "0123456789 kHz dB Q", -1, {i % 4, 2, 300, 40}, kRasterTextNoClip);
      pixels[t].assign(bmp.GetBits(), bmp.GetBits() + 300 * 40);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 1; t < kThreads; ++t)
    EXPECT_EQ(pixels[t], pixels[0]) << "thread " << t << " drew different pixels";
}

TEST_F(FontTest, WithoutASystemFontNothingIsDrawn) {
  // SetFont() is not called, so there is no system font behind this object. Line height and drawn
  // height must both be 0, with a bitmap and with a null one.
  RasterCachedFont font;
  RasterMemBitmap bmp(20, 20);
  EXPECT_EQ(font.GetLineHeight(), 0);
  EXPECT_EQ(font.DrawText(&bmp, "text", -1, {0, 0, 20, 20}, 0), 0);
  EXPECT_EQ(font.DrawText(nullptr, "text", -1, {0, 0, 20, 20}, 0), 0);
}

} // namespace
