/*
 * Checks a path's length before storing it, and rebuilds a state as parameter bytes, a four-byte
 * length in native byte order and the unterminated path.
 */
#include "plugin/editor/ResponsePath.h"

#include <cstring>

bool ResponsePath::Set(const char* text) {
  // Looking one byte past the limit tells 1024 from 1025 without scanning further.
  if (text && strnlen(text, kMaxResponsePathBytes + 1) > size_t(kMaxResponsePathBytes))
    return false;
  return mText.Set(text);
}

std::vector<uint8_t> WithResponsePath(std::vector<uint8_t> state, size_t paramBytes,
                                      const std::string& path) {
  state.resize(paramBytes);
  const int32_t length = int32_t(path.size());
  const uint8_t* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
  state.insert(state.end(), lengthBytes, lengthBytes + sizeof length);
  state.insert(state.end(), path.begin(), path.end());
  return state;
}
