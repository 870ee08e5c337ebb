#pragma once
// The artwork's drawing surface: premultiplied float RGBA, shapes given as signed distance
// functions (negative inside, in pixels), so that every edge is anti-aliased by its distance.

#include "raster/RasterBitmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Straight (not premultiplied) colour, channels 0..1.
struct Colour {
  float r, g, b, a;
};

inline Colour Rgb(uint32_t rgb, float a = 1.0f) {
  return {float(rgb >> 16 & 255) / 255.0f, float(rgb >> 8 & 255) / 255.0f,
          float(rgb & 255) / 255.0f, a};
}

inline Colour Mix(const Colour& p, const Colour& q, float t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}

inline Colour WithAlpha(Colour c, float a) {
  c.a *= a;
  return c;
}

inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

inline float SmoothStep(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Pixel (x, y) covers [x, x + 1) x [y, y + 1); shapes are sampled at pixel centres.
struct Box {
  float left, top, right, bottom;
};

class Canvas {
public:
  Canvas(int width, int height) : mWidth(width), mHeight(height), mPixels(size_t(width) * height) {}

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Paints colour(x, y) over every pixel within the shape sdf(x, y) <= 0, limited to box.
  template <class Sdf, class Paint> void Fill(const Box& box, Sdf sdf, Paint paint) {
    ForEach(box, [&](int x, int y, float px, float py) {
      const float coverage = Clamp01(0.5f - sdf(px, py));
      if (coverage > 0.0f)
        Over(x, y, paint(px, py), coverage);
    });
  }

  template <class Sdf> void Fill(const Box& box, Sdf sdf, const Colour& colour) {
    Fill(box, sdf, [&](float, float) { return colour; });
  }

  // A soft halo outside the shape: strength at its edge, fading to nothing at radius.
  template <class Sdf>
  void Glow(const Box& box, Sdf sdf, const Colour& colour, float radius, float strength) {
    ForEach(box, [&](int x, int y, float px, float py) {
      const float d = std::max(sdf(px, py), 0.0f);
      const float t = 1.0f - d / radius;
      if (t > 0.0f)
        Over(x, y, colour, strength * t * t);
    });
  }

  // Source-over of a straight colour at the given coverage.
  void Over(int x, int y, const Colour& c, float coverage) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
      return;
    const float a = Clamp01(c.a * coverage);
    Premul& p = mPixels[size_t(y) * mWidth + x];
    p.r = c.r * a + p.r * (1.0f - a);
    p.g = c.g * a + p.g * (1.0f - a);
    p.b = c.b * a + p.b * (1.0f - a);
    p.a = a + p.a * (1.0f - a);
  }

  // Draws other (same width) with its top at row y.
  void Place(const Canvas& other, int y);

  // Half the size, each pixel the mean of four (premultiplied, so edges keep their colour).
  Canvas Halved() const;

  // Straight 8-bit pixels, rounded.
  std::unique_ptr<RasterMemBitmap> ToBitmap() const;

private:
  struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
  };

  template <class F> void ForEach(const Box& box, F f) {
    const int x0 = std::max(0, int(std::floor(box.left)));
    const int y0 = std::max(0, int(std::floor(box.top)));
    const int x1 = std::min(mWidth, int(std::ceil(box.right)));
    const int y1 = std::min(mHeight, int(std::ceil(box.bottom)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        f(x, y, float(x) + 0.5f, float(y) + 0.5f);
  }

  int mWidth, mHeight;
  std::vector<Premul> mPixels;
};
