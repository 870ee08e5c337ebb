#pragma once
// Signed distances (pixels; negative inside) of the shapes the artwork is built from.

#include <algorithm>
#include <cmath>

constexpr float kPi = 3.14159265358979f;

inline float Length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

// Rectangle from (l, t) to (r, b) with corners of radius rad.
inline float RoundedRect(float x, float y, float l, float t, float r, float b, float rad) {
  const float hx = (r - l) * 0.5f - rad, hy = (b - t) * 0.5f - rad;
  const float qx = std::fabs(x - (l + r) * 0.5f) - hx, qy = std::fabs(y - (t + b) * 0.5f) - hy;
  return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - rad;
}

inline float Circle(float x, float y, float cx, float cy, float r) {
  return Length(x - cx, y - cy) - r;
}

// A stroke of half-width hw from (ax, ay) to (bx, by), with round ends.
inline float Segment(float x, float y, float ax, float ay, float bx, float by, float hw) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(px - dx * t, py - dy * t) - hw;
}

// Angle of (x, y) about (cx, cy), clockwise from straight up, in -pi..pi.
inline float ClockAngle(float x, float y, float cx, float cy) {
  return std::atan2(x - cx, cy - y);
}

// A ring of radius r and half-width hw around (cx, cy) from angle a0 to a1 (clockwise from up,
// a0 <= a1, within -pi..pi), with round ends.
inline float Arc(float x, float y, float cx, float cy, float r, float hw, float a0, float a1) {
  const float a = ClockAngle(x, y, cx, cy);
  if (a >= a0 && a <= a1)
    return std::fabs(Length(x - cx, y - cy) - r) - hw;
  const auto end = [&](float e) {
    return Length(x - (cx + r * std::sin(e)), y - (cy - r * std::cos(e))) - hw;
  };
  return std::min(end(a0), end(a1));
}

inline float Union(float a, float b) {
  return std::min(a, b);
}
inline float Subtract(float a, float b) {
  return std::max(a, -b);
}
