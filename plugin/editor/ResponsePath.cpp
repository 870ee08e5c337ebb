#include "plugin/editor/ResponsePath.h"

#include <cstring>

bool ResponsePath::Set(const char* text) {
  if (text && strnlen(text, kMaxResponsePathBytes + 1) > size_t(kMaxResponsePathBytes))
    return false;
  return mText.Set(text);
}
