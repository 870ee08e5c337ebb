#pragma once
// The response-file path: held by the file selector, written into presets and state after the
// parameter values. Presets and state have room for exactly kMaxResponsePathBytes bytes of it, so
// a longer path is refused here rather than making the state unwritable.

#include "framework/Containers.h"

#include <cstdint>
#include <string>
#include <vector>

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

// A saved state (or preset) whose parameter values take its first paramBytes bytes, with its
// response-file path replaced by path: what a project saved with that file holds. For tools that
// show a state with another measurement.
std::vector<uint8_t> WithResponsePath(std::vector<uint8_t> state, size_t paramBytes,
                                      const std::string& path);
