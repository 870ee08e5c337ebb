#include "framework/Containers.h"

#include <cstddef>
#include <cstring>

namespace {

int Measure(const char* text, int maxLen) {
  if (!text || maxLen == 0)
    return 0;
  const size_t n = maxLen < 0 ? std::strlen(text) : strnlen(text, size_t(maxLen));
  return n > size_t(INT32_MAX - 1) ? INT32_MAX - 1 : int(n);
}

} // namespace

bool FastString::Set(const char* text, int maxLen) {
  const int n = Measure(text, maxLen);
  // Text from this string's own storage fits where it is, so it cannot move; memmove for the
  // overlap.
  if (!mBuf.Reserve(n + 1))
    return false;
  if (n > 0)
    std::memmove(mBuf.Get(), text, size_t(n));
  mBuf.Resize(n + 1);
  mBuf.Get()[n] = '\0';
  return true;
}

bool FastString::Append(const char* text, int maxLen) {
  const int n = Measure(text, maxLen);
  const int len = GetLength();
  // text may point into this string's own storage, which growing may move.
  const char* own = reinterpret_cast<const char*>(mBuf.Get());
  const bool inside = own && text >= own && text < own + mBuf.GetSize();
  const ptrdiff_t offset = inside ? text - own : 0;
  if (!mBuf.Reserve(len + n + 1))
    return false;
  if (inside)
    text = reinterpret_cast<const char*>(mBuf.Get()) + offset;
  if (n > 0)
    std::memmove(mBuf.Get() + len, text, size_t(n));
  mBuf.Resize(len + n + 1);
  mBuf.Get()[len + n] = '\0';
  return true;
}
