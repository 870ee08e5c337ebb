// The process-wide bitmap and font caches, scale switching and the drawing primitives.

#include "raster/RasterDraw.h"
#include "raster/RasterFont.h"
#include "tests/graphics/GraphicsTestPlug.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Resources 9000 (40 by 80 pixels) and 9001 (20 by 40) exist, every other id is missing; loads
// are counted across instances because the caches are the process's.
std::map<int, int> gLoads;

// Bitmaps are made in memory from the id alone, with the name ignored, while fonts still go
// through the real loader. Both loaders count attempts, so a test can tell a cache hit from a
// second load.
class SyntheticGraphics : public TestGraphics {
public:
  using TestGraphics::TestGraphics;
  // Editor thread, no cache lock held.
  RasterBitmap* PlatformLoadBitmap(int id, const char*) override {
    // Counted before the id is looked at, so failed loads are included.
    ++gLoads[id];
    if (id == 9000)
      return new RasterMemBitmap(40, 80);
    if (id == 9001)
      return new RasterMemBitmap(20, 40);
    return nullptr;
  }
  // Editor thread, font cache lock held.
  bool PlatformLoadFont(int id, const char* name) override {
    ++fontLoads;
    return IGraphicsLinux::PlatformLoadFont(id, name);
  }
  // Kept per instance, unlike gLoads: the font tests compare counts within one object.
  int fontLoads = 0;
};

// The even id is the full-scale image and the odd one after it the half-scale image. The entry
// with id 0 ends the table.
const IBitmapResource kSyntheticTable[] = {{9000, "a@2x"}, {9001, "a"}, {0, nullptr}};

TEST(BitmapCache, UpdateIBitmapPicksTheImageOfTheScale) {
  SyntheticGraphics g(nullptr, 1600, 1054, 0);
  // Fills the cache first; UpdateIBitmap is then judged on which cached image it picks.
  g.PreloadBitmaps(kSyntheticTable);
  struct Case {
    int id, scale, expectedID, w, h;
    bool found;
  } cases[] = {
      {9000, kScaleFull, 9000, 40, 40, true}, {9000, kScaleHalf, 9001, 20, 20, true},
      {9001, kScaleFull, 9000, 40, 40, true}, {9001, kScaleHalf, 9001, 20, 20, true},
      {9010, kScaleFull, 9010, 0, 0, false},  {9011, kScaleHalf, 9011, 0, 0, false},
  };
  for (const Case& c : cases) {
    g.Rescale(c.scale);
    // The starting size of 88 by 36 matches no expected result, so a size left untouched would
    // fail. With 2 states, the 80 rows of 9000 give frames of 40 and the 40 rows of 9001 give 20.
    // An unknown id keeps its number and gets size 0.
    IBitmap bitmap(c.id, 88, 36, 2);
    EXPECT_EQ(g.UpdateIBitmap(&bitmap), c.found) << "id " << c.id << " scale " << c.scale;
    EXPECT_EQ(bitmap.ID, c.expectedID) << "id " << c.id << " scale " << c.scale;
    EXPECT_EQ(bitmap.W, c.w) << "id " << c.id << " scale " << c.scale;
    EXPECT_EQ(bitmap.H, c.h) << "frame height, id " << c.id << " scale " << c.scale;
  }
}

TEST(BitmapCache, DecodesEachResourceOncePerProcess) {
  SyntheticGraphics first(nullptr, 100, 100, 0);
  SyntheticGraphics second(nullptr, 100, 100, 0);
  first.PreloadBitmaps(kSyntheticTable);
  second.PreloadBitmaps(kSyntheticTable);
  const IBitmap loaded = second.LoadIBitmap(9000, "a@2x", 4);
  // The count is 1 whether this test runs alone or after another one that loaded the same ids,
  // because it covers the whole process, as the cache does.
  EXPECT_EQ(gLoads[9000], 1);
  EXPECT_EQ(gLoads[9001], 1);
  EXPECT_EQ(loaded.H, 20) << "80 rows in 4 states";
  // A bitmap obtained through LoadIBitmap carries no resource id; its size still comes from the
  // image.
  EXPECT_EQ(loaded.ID, 0);
}

TEST(BitmapCacheDeathTest, MissingResourceStopsTheEditor) {
  SyntheticGraphics g(nullptr, 100, 100, 0);
  // Unlike UpdateIBitmap, which answers false for an unknown id, LoadIBitmap ends the process. The
  // check runs in a child process.
  EXPECT_DEATH(g.LoadIBitmap(9020, "missing", 1), "imgResourceNotFound");
}

TEST(Scale, RescaleSizesTheDrawBitmap) {
  TestGraphics g(nullptr, 1600, 1054, 0);
  g.Rescale(kScaleHalf);
  // Sizes are shifted right by the scale: 1600 >> 1 is 800 and 1054 >> 1 is 527.
  EXPECT_EQ(g.GetDrawBitmap()->GetWidth(), 800);
  EXPECT_EQ(g.GetDrawBitmap()->GetHeight(), 527);
  g.Rescale(kScaleFull);
  EXPECT_EQ(g.GetDrawBitmap()->GetWidth(), 1600);
  EXPECT_EQ(g.GetScale(), kScaleFull);
  // The pattern is a regular expression, so the bars of the || are escaped, with the backslashes
  // doubled for the string literal.
  EXPECT_DEATH(g.Rescale(2), "scale == kScaleFull \\|\\| scale == kScaleHalf");
}

TEST(Scale, ApplyScaleSwitchesResourcesAndControlsOnlyOnChange) {
  struct Exposed : IBitmapControl {
    using IBitmapControl::IBitmapControl;
    // Opens the control's protected bitmap to the test, the one place where the effect of a
    // rescale on the control shows.
    const IBitmap& Bitmap() const { return mBitmap; }
  };
  EditorFixture f;
  f.plug.resourceTables[kScaleFull] = kSyntheticTable;
  f.plug.resourceTables[kScaleHalf] = kSyntheticTable;
  // Starts with the half-scale id but the full-scale width. After the first switch the id is the
  // same, so it is the width going from 40 to 20 that proves the update.
  const IBitmap bitmap(9001, 40, 40, 2);
  auto* control = new Exposed(&f.plug, 0, 0, -1, &bitmap);
  f.graphics->AttachControl(control);

  EXPECT_TRUE(f.graphics->ApplyScale(kScaleHalf));
  EXPECT_EQ(f.plug.rescales, 1);
  EXPECT_EQ(control->Bitmap().ID, 9001);
  EXPECT_EQ(control->Bitmap().W, 20);
  EXPECT_TRUE(f.graphics->ApplyScale(kScaleHalf));
  EXPECT_EQ(f.plug.rescales, 1) << "the same scale again must not reload";
  EXPECT_TRUE(f.graphics->ApplyScale(kScaleFull));
  EXPECT_EQ(f.plug.rescales, 2);
  EXPECT_EQ(control->Bitmap().ID, 9000);
  EXPECT_EQ(control->Bitmap().W, 40) << "the control kept the half-scale image";
}

TEST(Scale, ApplyScaleAnswersFalseWhenTheScaleLeavesNoPixels) {
  // One unit wide: a pixel at full scale, none at half scale.
  TestHost host;
  GraphicsTestPlug plug{host.Get()};
  TestGraphics* graphics = plug.MakeGraphics(1, 1054);
  EXPECT_TRUE(graphics->ApplyScale(kScaleFull));
  EXPECT_FALSE(graphics->ApplyScale(kScaleHalf)) << "a 0 by 527 draw bitmap was taken as drawable";
  // 1 >> 1 is 0, and a bitmap without width has no pixel memory. The control answer at full scale
  // before and after shows that the failure is not lasting.
  EXPECT_EQ(graphics->GetDrawBitmap()->GetBits(), nullptr);
  EXPECT_TRUE(graphics->ApplyScale(kScaleFull)) << "the full scale came back without pixels";
}

IText Style(int size, uint32_t colour) {
  return IText(size, IColor(colour), "Agency FB");
}

TEST(FontCache, StylesDifferingOnlyInColourShareAFont) {
  SyntheticGraphics g(nullptr, 1600, 1054, 0);
  // The typeface must be registered before a style naming it can be turned into a font.
  ASSERT_TRUE(g.LoadFont(240, "img/AGENCYB.TTF"));
  IText black = Style(24, 0xFF000000), red = Style(24, 0xFFFF0000), larger = Style(30, 0xFF000000);
  RasterFont* font = g.CacheFont(&black, kScaleFull);
  ASSERT_NE(font, nullptr);
  // CacheFont also stores its result in the style, so later uses of the same style can find it
  // there.
  EXPECT_EQ(black.mCached, font);
  EXPECT_EQ(g.CacheFont(&red, kScaleFull), font);
  EXPECT_NE(g.CacheFont(&larger, kScaleFull), font);
  // A new style is needed: black already remembers its full-scale font.
  IText half = Style(24, 0xFF000000);
  EXPECT_NE(g.CacheFont(&half, kScaleHalf), font) << "half scale needs a font of half the size";
  IText sameHalf = Style(25, 0xFF000000);
  EXPECT_EQ(g.CacheFont(&sameHalf, kScaleHalf), half.mCached) << "25 >> 1 equals 24 >> 1";
}

TEST(FontCache, HeightsFollowTheStyleWithOneCorrection) {
  SyntheticGraphics g(nullptr, 1600, 1054, 0);
  ASSERT_TRUE(g.LoadFont(250, "img/consolab.ttf"));
  for (int size : {3, 12, 28, 48}) {
    IText text(size, IColor(0xFF000000), "Consolas");
    RasterFont* font = g.CacheFont(&text, kScaleHalf);
    ASSERT_NE(font, nullptr) << "size " << size;
    // Halving gives 1, 6, 14 and 24. Results below 3 are raised or set to 2, so size 3 asks for a
    // height of 2; the others are used as they are. The check allows one pixel either way.
    const int wanted = (size >> 1) < 3 ? 2 : size >> 1;
    EXPECT_NEAR(font->GetLineHeight(), wanted, 1) << "size " << size << " at half scale";
  }
}

TEST(FontCache, AFontThatCannotBeMadeIsTriedAgainAndDrawsNothing) {
  SyntheticGraphics g(nullptr, 200, 100, 0);
  // Gives the draw bitmap its pixels, so that drawing nothing can be put down to the font and not
  // to an empty bitmap.
  g.Rescale(kScaleFull);
  IText rotated(24, IColor(0xFFFFFFFF), "Agency FB", 0, kAlignLeft, kQualityDefault, 90);
  IRECT rect(0, 0, 200, 100);
  EXPECT_EQ(g.DrawIText(&rotated, "QUILL", &rect, kRasterTextNoClip), 0);
  EXPECT_EQ(rotated.mCached, nullptr) << "a failed font must not be remembered";
  EXPECT_EQ(g.CacheFont(&rotated, kScaleFull), nullptr);
}

// Each case puts one field on the first value above its range and leaves the others valid, so the
// message shows which check stopped the call.
TEST(FontCacheDeathTest, StyleFieldsOutOfRangeStop) {
  struct Case {
    IText text;
    const char* message;
  } cases[] = {
      {IText(20, IColor(), "Arial", 8), "style >= 0 && style < 8"},
      {IText(20, IColor(), "Arial", 0, kAlignLeft, 4), "pTxt->mQuality >= 0 && pTxt->mQuality < 4"},
      {IText(20, IColor(), "Arial", 0, kAlignLeft, 0, 268435456),
       "orientation >= -268435456 && orientation < 268435456"},
      {IText(20, IColor(), "Arial", 0, 3), "pTxt->mAlign >= 0 && pTxt->mAlign < 3"},
  };
  // Not const, because DrawIText takes a style it may write to, as with the cached font.
  for (Case& c : cases) {
    SyntheticGraphics g(nullptr, 100, 100, 0);
    IRECT rect(0, 0, 100, 100);
    EXPECT_DEATH(g.DrawIText(&c.text, "x", &rect, 0), c.message);
  }
}

TEST(FontCache, RegistersEachFontResourceOnceAndRetriesFailures) {
  SyntheticGraphics g(nullptr, 100, 100, 0);
  EXPECT_TRUE(g.LoadFont(260, "img/bahnschrift.ttf"));
  // Saved instead of assumed to be 1: the cache belongs to the process, so the font may have been
  // registered before this test began.
  const int after = g.fontLoads;
  EXPECT_TRUE(g.LoadFont(260, "img/bahnschrift.ttf"));
  EXPECT_EQ(g.fontLoads, after) << "a registered font must not be registered again";
  EXPECT_FALSE(g.LoadFont(270, "img/none.ttf"));
  EXPECT_FALSE(g.LoadFont(270, "img/none.ttf"));
  // Failures are not remembered, so both attempts on the unknown file reach the loader and add 2.
  EXPECT_EQ(g.fontLoads, after + 2) << "a failed registration must be tried again";
}

// Drawing: an opaque black draw bitmap and the red channel of pixels after drawing in white.
struct Canvas {
  TestGraphics g{nullptr, 64, 64, 0};
  explicit Canvas(int scale) {
    // Must come before the clear, since the bitmap has no pixels until a scale is set.
    g.Rescale(scale);
    RasterClear(g.GetDrawBitmap(), 0xFF000000);
  }
  // Takes bitmap pixels, not editor units, so callers shift coordinates themselves at half scale.
  // Rows are stepped by the row span, which need not equal the width.
  int Red(int x, int y) const {
    const RasterBitmap* b = g.GetDrawBitmap();
    return (b->GetBits()[y * b->GetRowSpan() + x] >> 16) & 0xFF;
  }
  // Marks any red above 0, so a partly covered pixel counts as drawn. It shows extent, not
  // intensity.
  std::string Columns(int y) const {
    std::string s;
    for (int x = 0; x < g.GetDrawBitmap()->GetWidth(); ++x)
      s += Red(x, y) ? '#' : '.';
    return s;
  }
};

const IColor kWhite(0xFFFFFFFF);
// Half of 255 is 127.5, stored as 128. A second pass adds half of the remaining 127, giving 191.5,
// stored as 192.
constexpr int kOnce = 128;  // white at alpha 0.5 over black
constexpr int kTwice = 192; // and once more

// Thickness n covers the rows from y - n to y + n, with row y + n blended twice. At thickness 0
// that outer row is the line itself, so the centre alone reaches 192.
TEST(Primitives, ThickLineSpreadsAndDrawsTheOuterPlusRowTwice) {
  struct Case {
    int thickness;
    int rows[5]; // red at y - 2 .. y + 2
  } cases[] = {
      {0, {0, 0, kTwice, 0, 0}},
      {1, {0, kOnce, kOnce, kTwice, 0}},
      {2, {kOnce, kOnce, kOnce, kOnce, kTwice}},
  };
  for (const Case& c : cases) {
    Canvas canvas(kScaleFull);
    canvas.g.DrawThickLine(&kWhite, 10, 20, 40, 20, c.thickness, false, 0.5f);
    for (int dy = -2; dy <= 2; ++dy) {
      EXPECT_EQ(canvas.Red(25, 20 + dy), c.rows[dy + 2])
          << "thickness " << c.thickness << ", row y" << (dy >= 0 ? "+" : "") << dy;
    }
  }
}

// The centre is drawn at full alpha, the pair beside it at 0.5 (128) and the next at 0.25 (64).
// Thickness 2 means two pairs, so the pixel at distance 3 stays black.
TEST(Primitives, FadingLineHalvesAlphaPerPair) {
  Canvas canvas(kScaleFull);
  canvas.g.DrawFadingLine(&kWhite, 20, 10, 20, 40, 2, false, 1.0f); // vertical: spreads in x
  EXPECT_EQ(canvas.Red(20, 25), 255);
  EXPECT_EQ(canvas.Red(21, 25), 128);
  EXPECT_EQ(canvas.Red(19, 25), 128);
  EXPECT_EQ(canvas.Red(22, 25), 64);
  EXPECT_EQ(canvas.Red(18, 25), 64);
  EXPECT_EQ(canvas.Red(23, 25), 0);
}

// Dashes start every 12 units and cover 7 pixels at full scale: 0 to 6, then 12 to 18. An end at
// 16 cuts the second to 12 to 16. At half scale the ends are shifted, so 0 to 6 becomes 0 to 3 and
// 12 to 18 becomes 6 to 9. A line of no length draws nothing.
TEST(Primitives, DashedLineDashesAndTheShortLastOne) {
  struct Case {
    int x1, x2, scale;
    const char* row;
  } cases[] = {
      {0, 20, kScaleFull, "#######.....#######............................................."},
      {0, 16, kScaleFull, "#######.....#####..............................................."},
      {0, 20, kScaleHalf, "####..####......................"},
      {5, 5, kScaleFull, "................................................................"},
  };
  for (const Case& c : cases) {
    Canvas canvas(c.scale);
    canvas.g.DrawDashedHLine(&kWhite, c.x1, c.x2, 10, false, 1.0f);
    EXPECT_EQ(canvas.Columns(10 >> c.scale), c.row)
        << c.x1 << " to " << c.x2 << " at scale " << c.scale;
  }
}

TEST(Primitives, FillsShiftToTheScale) {
  Canvas canvas(kScaleHalf);
  const IRECT rect(10, 10, 20, 20);
  canvas.g.FillIRect(&kWhite, &rect, 1.0f);
  // The edges 10 and 20 become 5 and 10, and the right one is exclusive, so columns 5 to 9 are
  // filled. Rows follow the same rule: 4 is untouched and 9 is the last one filled.
  EXPECT_EQ(canvas.Columns(5), ".....#####......................");
  EXPECT_EQ(canvas.Red(5, 4), 0);
  EXPECT_EQ(canvas.Red(5, 9), 255);
  canvas.g.FillCircle(&kWhite, 40.0f, 40.0f, 4.0f, 1.0f, false);
  EXPECT_EQ(canvas.Columns(20), "..................#####.........") << "radius 2 around 20, 20";
}

TEST(Primitives, TextMeasuresEmptyStringsAndHonoursTranslucentColours) {
  SyntheticGraphics g(nullptr, 400, 100, 0);
  ASSERT_TRUE(g.LoadFont(240, "img/AGENCYB.TTF"));
  g.Rescale(kScaleHalf);
  IText text = Style(40, 0xFFFFFFFF);
  IRECT rect(0, 0, 400, 100);
  // Measured in pixels of the half-scale bitmap, while DrawIText answers in full-scale units,
  // hence the factor of 2 in the checks.
  const int lineHeight = g.CacheFont(&text, kScaleHalf)->GetLineHeight();
  EXPECT_EQ(g.DrawIText(&text, "", &rect, kRasterTextNoClip), lineHeight * 2)
      << "an empty string is a measurement in full-scale units";

  // Looks for the maximum because glyph edges are only partly covered, while the inside of a
  // stroke shows the colour's full strength. The text is white, so the blue byte serves as well as
  // any other. With alpha 0x80 over black the peak is about 128.
  auto brightest = [&](uint32_t colour) {
    RasterClear(g.GetDrawBitmap(), 0xFF000000);
    IText t = Style(40, colour);
    EXPECT_EQ(g.DrawIText(&t, "QUILL", &rect, kRasterTextNoClip), lineHeight * 2);
    int most = 0;
    const RasterBitmap* b = g.GetDrawBitmap();
    for (int y = 0; y < b->GetHeight(); ++y)
      for (int x = 0; x < b->GetWidth(); ++x)
        most = std::max(most, int(b->GetBits()[y * b->GetRowSpan() + x] & 0xFF));
    return most;
  };
  EXPECT_EQ(brightest(0xFFFFFFFF), 255) << "opaque text must reach full intensity";
  EXPECT_NEAR(brightest(0x80FFFFFF), 128, 1) << "a translucent colour must draw translucent";
}

} // namespace
