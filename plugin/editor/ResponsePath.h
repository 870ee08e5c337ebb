#pragma once
// The response-file path: held by the file selector, written into presets and state after the
// parameter values. Presets and state have room for exactly kMaxResponsePathBytes bytes of it, so
// a longer path is refused here rather than making the state unwritable.

#include "framework/Containers.h"

constexpr int kMaxResponsePathBytes = 1024;

class ResponsePath {
public:
  // Main thread, lock held. False, leaving the path as it was, when text holds more than
  // kMaxResponsePathBytes bytes (or the string cannot grow).
  bool Set(const char* text);
  void Clear() { mText.Clear(); }

  FastString* Text() { return &mText; }
  const char* Get() const { return mText.Get(); }
  int GetLength() const { return mText.GetLength(); }

private:
  FastString mText;
};
