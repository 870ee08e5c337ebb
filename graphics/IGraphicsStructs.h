#pragma once
// The editor's shared value types. Coordinates are full-scale units unless a name says pixels.

#include "framework/Assert.h"
#include "framework/IEditor.h"
#include "raster/RasterFont.h"

#include <cstdint>

// Right and bottom exclusive. All four zero means empty, whatever the extent of other values.
struct IRECT {
  int32_t L = 0, T = 0, R = 0, B = 0;

  constexpr IRECT() = default;
  constexpr IRECT(int32_t l, int32_t t, int32_t r, int32_t b) : L(l), T(t), R(r), B(b) {}

  constexpr bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  constexpr int32_t W() const { return R - L; }
  constexpr int32_t H() const { return B - T; }
  constexpr bool Contains(int x, int y) const { return L <= x && x < R && T <= y && y < B; }

  constexpr IRECT Union(const IRECT& other) const {
    if (Empty())
      return other;
    if (other.Empty())
      return *this;
    return IRECT(L < other.L ? L : other.L, T < other.T ? T : other.T, R > other.R ? R : other.R,
                 B > other.B ? B : other.B);
  }

  constexpr bool Intersects(const IRECT& other) const {
    if (Empty() || other.Empty())
      return false;
    return L < other.R && R > other.L && T < other.B && B > other.T;
  }

  void Downscale(int scale) {
    QM_ASSERT(scale >= 0 && scale < 32, "scale >= 0 && scale < 32");
    L >>= scale;
    T >>= scale;
    R >>= scale;
    B >>= scale;
  }

  constexpr bool operator==(const IRECT& o) const {
    return L == o.L && T == o.T && R == o.R && B == o.B;
  }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// 0xAARRGGBB, the raster kit's pixel format, handed to it unchanged.
struct IColor {
  uint32_t value = 0;

  constexpr IColor() = default;
  constexpr IColor(uint32_t argb) : value(argb) {}
  constexpr IColor(int a, int r, int g, int b)
      : value((uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) |
              uint32_t(b & 0xFF)) {}

  constexpr uint8_t A() const { return uint8_t(value >> 24); }
  constexpr uint8_t R() const { return uint8_t(value >> 16); }
  constexpr uint8_t G() const { return uint8_t(value >> 8); }
  constexpr uint8_t B() const { return uint8_t(value); }
};

// IText::mStyle bits.
constexpr uint8_t kTextBold = 1;
constexpr uint8_t kTextItalic = 2;
// IText::mAlign: the raster kit's alignment codes, handed to it unchanged.
constexpr uint8_t kAlignLeft = kRasterTextLeft;
constexpr uint8_t kAlignCentre = kRasterTextCentre;
constexpr uint8_t kAlignRight = kRasterTextRight;
// IText::mQuality. 3 renders as 2.
constexpr uint8_t kQualityDefault = 0;
constexpr uint8_t kQualityNonAntiAliased = 1;
constexpr uint8_t kQualityAntiAliased = 2;
constexpr uint8_t kQualityAntiAliasedAlso = 3;

// A text style. The default is the framework's: "Arial" 28, opaque black, centred.
struct IText {
  RasterFont* mCached = nullptr; // owned by the font cache; cleared when the scale changes
  const char* mFont = "Arial";   // not owned: string constants
  int32_t mSize = 28;
  IColor mColor = IColor(0xFF000000);
  uint8_t mStyle = 0;
  uint8_t mAlign = kAlignCentre;
  uint8_t mQuality = kQualityDefault;
  uint8_t mReserved = 0;
  int32_t mOrientation = 0; // degrees

  IText() = default;
  IText(int32_t size, IColor color, const char* font, uint8_t style = 0,
        uint8_t align = kAlignCentre, uint8_t quality = kQualityDefault, int32_t orientation = 0)
      : mFont(font), mSize(size), mColor(color), mStyle(style), mAlign(align), mQuality(quality),
        mOrientation(orientation) {}
};

// A bitmap resource with N frames stacked vertically. Resource identifiers come in pairs: the even
// one is the full-scale image, the odd one the half-scale image; bit 0 of ID records the scale the
// raster was resolved for.
struct IBitmap {
  RasterBitmap* raster = nullptr; // owned by the bitmap cache
  int32_t W = 0;                  // pixels of the raster once resolved
  int32_t H = 0;                  // one frame's height
  int32_t N = 1;
  int32_t ID = 0;

  IBitmap() = default;
  IBitmap(int32_t id, int32_t w, int32_t h, int32_t n = 1) : W(w), H(h), N(n), ID(id) {}
};

// Modifier word of every mouse event, bit 0 lowest. R is also the left button with the command
// key; W marks wheel events.
struct IMouseMod {
  uint32_t L : 1, R : 1, S : 1, C : 1, A : 1, W : 1;
  uint32_t mSpare : 26; // zero, so the word compares and copies as a whole

  constexpr IMouseMod(bool l = false, bool r = false, bool s = false, bool c = false,
                      bool a = false, bool w = false)
      : L(l), R(r), S(s), C(c), A(a), W(w), mSpare(0) {}
};
static_assert(sizeof(IMouseMod) == 4, "IMouseMod travels as one 32-bit word");

// Key values of OnKeyDown and OnKeyUp besides upper-case letters and digits as ASCII.
constexpr int kKeySpace = 0x20;
constexpr int kKeyPageUp = 0x21;
constexpr int kKeyPageDown = 0x22;
constexpr int kKeyEnd = 0x23;
constexpr int kKeyHome = 0x24;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;
