/*
 * Pins down rectangle arithmetic, the packed colour and mouse-modifier words, the geometry of
 * frames, switches, blits and faders, and a text buffer shared between threads. Most of the
 * arithmetic is tested by tables: a loop feeds each row to one function and streams the inputs
 * into the failure message, so a failing row can be told from its neighbours. Where the layout in
 * memory matters, the object's bytes are copied out with memcpy and compared. The last test sets a
 * writer thread against a reading loop.
 */
#include "graphics/ControlGeometry.h"
#include "graphics/IGraphicsStructs.h"
#include "graphics/SharedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

std::string Str(const IRECT& r) {
  return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ", " + std::to_string(r.R) +
         ", " + std::to_string(r.B) + ")";
}

// The third row is the telling one. (0, 0, 0, 5) has no width but is not all zero, so it still
// pulls the left and top down to 0. Were zero width taken as empty, the result would be (10, 10,
// 20, 20).
TEST(IRECT, UnionTreatsOnlyAllZeroAsEmpty) {
  struct Case {
    IRECT a, b, expected;
  } cases[] = {
      {IRECT(), IRECT(10, 10, 20, 20), IRECT(10, 10, 20, 20)},
      {IRECT(10, 10, 20, 20), IRECT(), IRECT(10, 10, 20, 20)},
      {IRECT(0, 0, 0, 5), IRECT(10, 10, 20, 20), IRECT(0, 0, 20, 20)},
      {IRECT(-4, 30, 2, 40), IRECT(10, 10, 20, 20), IRECT(-4, 10, 20, 40)},
      {IRECT(), IRECT(), IRECT()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a.Union(c.b), c.expected) << Str(c.a) << " union " << Str(c.b);
}

TEST(IRECT, IntersectsNeedsOverlapAndNoEmptySide) {
  struct Case {
    IRECT a, b;
    bool expected;
  } cases[] = {
      {IRECT(0, 0, 10, 10), IRECT(5, 5, 15, 15), true},
      {IRECT(0, 0, 10, 10), IRECT(10, 0, 20, 10), false}, // right edge is exclusive
      {IRECT(0, 0, 10, 10), IRECT(0, 10, 10, 20), false},
      {IRECT(0, 0, 10, 10), IRECT(), false},
      {IRECT(), IRECT(-5, -5, 5, 5), false},         // empty even though 0,0 lies inside the other
      {IRECT(0, 0, 0, 5), IRECT(-5, 0, 5, 5), true}, // zero width, yet not empty
  };
  // Both orders are checked, since overlap must not depend on which rectangle is asked.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.expected) << Str(c.a) << " vs " << Str(c.b);
    EXPECT_EQ(c.b.Intersects(c.a), c.expected) << Str(c.b) << " vs " << Str(c.a);
  }
}

TEST(IRECT, ContainsExcludesRightAndBottom) {
  const IRECT r(10, 20, 30, 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 39));
  EXPECT_FALSE(r.Contains(30, 39));
  EXPECT_FALSE(r.Contains(29, 40));
  EXPECT_FALSE(r.Contains(9, 25));
}

TEST(IRECT, DownscaleShiftsArithmetically) {
  // Shifting right by one gives -3 to -2 and -9 to -5, where division by two would give -1 and -4.
  IRECT r(-3, 5, 11, -9);
  r.Downscale(1);
  EXPECT_EQ(r, IRECT(-2, 2, 5, -5)) << "negative values must round towards minus infinity";
}

// Shifting a 32-bit int by 32 is undefined in C++, so the call must abort. EXPECT_DEATH matches
// the text against stderr, which ties this test to the wording of the condition.
TEST(IRECTDeathTest, DownscaleRefusesShiftOf32) {
  IRECT r(1, 2, 3, 4);
  EXPECT_DEATH(r.Downscale(32), "scale >= 0 && scale < 32");
}

TEST(IColor, IsAARRGGBBWithBlueFirstInMemory) {
  const IColor c(0x80, 0x11, 0x22, 0x33);
  EXPECT_EQ(c.value, 0x80112233u);
  unsigned char bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[3], 0x80);
}

TEST(IMouseMod, BitsInOrderOfTheWord) {
  // The first, third and sixth flags are set: 1 + 4 + 32 = 0x25.
  IMouseMod mod(true, false, true, false, false, true);
  uint32_t word;
  std::memcpy(&word, &mod, 4);
  EXPECT_EQ(word, 0x25u) << "L bit 0, S bit 2, W bit 5";
}

TEST(ControlGeometry, FrameIndexRoundsAndReverses) {
  struct Case {
    double value;
    int frames;
    bool reverse;
    int expected;
  } cases[] = {
      {0.0, 60, false, 0},   {1.0, 60, false, 59}, {0.5, 60, false, 30}, // 29.5 rounds up
      {0.49, 60, false, 29}, {0.0, 60, true, 59},  {1.0, 2, true, 0},
      {0.7, 1, false, 0},    {0.999, 3, false, 2}, {0.25, 3, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameIndex(c.value, c.frames, c.reverse), c.expected)
        << "value " << c.value << " of " << c.frames << " frames, reverse " << c.reverse;
}

// The step is 1 / (frames - 1), hence 0.5 for three frames. With one frame or none that divisor is
// useless, and the value toggles between 0 and 1.
TEST(ControlGeometry, SwitchStepsThroughStatesAndWraps) {
  struct Case {
    int frames;
    double from, to;
  } cases[] = {
      {2, 0.0, 1.0}, {2, 1.0, 0.0}, {1, 0.0, 1.0}, {1, 1.0, 0.0},
      {3, 0.0, 0.5}, {3, 0.5, 1.0}, {3, 1.0, 0.0}, {0, 0.0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextSwitchValue(c.from, c.frames), c.to) << c.frames << " frames from " << c.from;
}

TEST(ControlGeometry, BackgroundCopiesOnlyTheClippedPart) {
  struct Case {
    IRECT clip;
    int scale;
    BlitArea expected;
  } cases[] = {
      {IRECT(100, 50, 300, 80), kScaleFull, {100, 50, 100, 50, 200, 30}},
      {IRECT(1500, 1000, 1700, 1100), kScaleFull, {1500, 1000, 1500, 1000, 100, 54}},
      // half scale: left and top round down, right and bottom round up to whole pixels
      {IRECT(101, 51, 301, 81), kScaleHalf, {50, 25, 50, 25, 101, 16}},
      {IRECT(-40, -40, 10, 10), kScaleFull, {0, 0, 0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    // The clip is in full-scale units, but the bitmap's size is in pixels of the chosen scale: 800
    // by 527 at half scale.
    const BlitArea a = BackgroundBlitArea(c.clip, 0, 0, 1600 >> c.scale, 1054 >> c.scale, c.scale);
    const BlitArea& e = c.expected;
    EXPECT_TRUE(a.srcX == e.srcX && a.srcY == e.srcY && a.dstX == e.dstX && a.dstY == e.dstY &&
                a.width == e.width && a.height == e.height)
        << "clip " << Str(c.clip) << " at scale " << c.scale << " gave src " << a.srcX << ","
        << a.srcY << " dst " << a.dstX << "," << a.dstY << " size " << a.width << "x" << a.height;
  }
}

TEST(ControlGeometry, FaderHandleTravelsAndCentresOnPointer) {
  // Travel is the track's length less the handle's: 236 - 36 = 200. Value 0.5 puts the handle's
  // top at 200 + 100 = 300, and the pointer at 318 less half a handle leads back to 0.5.
  const FaderAxis vertical{IRECT(100, 200, 140, 436), 40, 36, 236, false}; // travel 200
  EXPECT_EQ(vertical.HandleRECT(1.0), IRECT(100, 200, 140, 236)) << "1.0 is the top";
  EXPECT_EQ(vertical.HandleRECT(0.0), IRECT(100, 400, 140, 436));
  EXPECT_EQ(vertical.HandleRECT(0.5), IRECT(100, 300, 140, 336));
  EXPECT_DOUBLE_EQ(vertical.ValueAt(120, 318), 0.5) << "handle centre (y + 18) on the pointer";

  const FaderAxis horizontal{IRECT(10, 0, 310, 20), 60, 20, 300, true}; // travel 240
  EXPECT_EQ(horizontal.HandleRECT(0.5), IRECT(130, 0, 190, 20));
  EXPECT_DOUBLE_EQ(horizontal.ValueAt(160, 5), 0.5);
}

TEST(SharedText, CutsLongTextsAtACharacterBoundary) {
  // The text is two bytes longer than the capacity. After the a's and the terminator one byte is
  // left, too little for a two-byte character, so the cut falls before it.
  std::string text(SharedText::kCapacity - 2, 'a');
  text += "\xC3\xA9\xC3\xA9"; // two two-byte characters straddling the end
  SharedText shared(text.c_str());
  char out[SharedText::kCapacity];
  shared.Load(out);
  EXPECT_EQ(std::strlen(out), size_t(SharedText::kCapacity - 2)) << "a split character was kept";
  EXPECT_TRUE(shared.Equals(text.c_str())) << "a text equals its own cut form";
  EXPECT_FALSE(shared.Equals("a"));
}

TEST(SharedText, ReaderNeverSeesAHalfWrittenText) {
  // Lengths and letters both differ, so a mixture equals neither text. Both must fit the capacity,
  // or a cut text would count as torn.
  const std::string first(300, 'x');
  const std::string second(40, 'y');
  SharedText shared(first.c_str());
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i)
      shared.Store((i & 1 ? first : second).c_str());
    done = true;
  });
  char out[SharedText::kCapacity];
  int torn = 0;
  while (!done) {
    shared.Load(out);
    // Torn reads are counted and judged after the join; leaving the test early would destroy a
    // joinable thread, which ends the process.
    if (out != first && out != second)
      ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "reads mixed two texts";
}

} // namespace
