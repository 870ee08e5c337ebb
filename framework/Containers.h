#pragma once
// The framework's string, byte buffer and list types. They report a failed allocation by
// return value instead of throwing, and keep their storage when they shrink, so that code on the
// audio thread can resize within what was reserved beforehand without allocating.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

// A growable byte buffer that grows in steps of its granularity. Storage is kept when it shrinks.
class HeapBuf {
public:
  explicit HeapBuf(int granularity = 64) : mGranularity(granularity > 0 ? granularity : 1) {}
  ~HeapBuf() { std::free(mBuf); }
  HeapBuf(const HeapBuf&) = delete;
  HeapBuf& operator=(const HeapBuf&) = delete;

  uint8_t* Get() { return mBuf; }
  const uint8_t* Get() const { return mBuf; }
  int GetSize() const { return mSize; }
  int GetCapacity() const { return mCapacity; }

  // Sets the size to newSize bytes; false (size unchanged) when it cannot grow. New bytes are
  // not initialised. A size within the capacity never allocates.
  bool Resize(int newSize) {
    if (newSize < 0 || (newSize > mCapacity && !Reserve(newSize)))
      return false;
    mSize = newSize;
    return true;
  }

  // Makes room for at least capacity bytes without changing the size; false when it cannot.
  bool Reserve(int capacity) {
    if (capacity <= mCapacity)
      return true;
    const int64_t rounded = (int64_t(capacity) + mGranularity - 1) / mGranularity * mGranularity;
    const int64_t target = rounded > INT32_MAX ? int64_t(capacity) : rounded;
    void* grown = std::realloc(mBuf, size_t(target));
    if (!grown)
      return false;
    mBuf = static_cast<uint8_t*>(grown);
    mCapacity = int(target);
    return true;
  }

  void Swap(HeapBuf& other) {
    std::swap(mBuf, other.mBuf);
    std::swap(mSize, other.mSize);
    std::swap(mCapacity, other.mCapacity);
    std::swap(mGranularity, other.mGranularity);
  }

private:
  uint8_t* mBuf = nullptr;
  int mSize = 0;
  int mCapacity = 0;
  int mGranularity;
};

// A growable NUL-terminated text. Get() is never null.
class FastString {
public:
  explicit FastString(const char* text = nullptr, int granularity = 32) : mBuf(granularity) {
    Set(text);
  }
  FastString(const FastString&) = delete;
  FastString& operator=(const FastString&) = delete;

  const char* Get() const {
    return mBuf.GetSize() > 0 ? reinterpret_cast<const char*>(mBuf.Get()) : "";
  }
  int GetLength() const { return mBuf.GetSize() > 0 ? mBuf.GetSize() - 1 : 0; }

  // Copies at most maxLen bytes of text (all of it when maxLen is negative); null empties the
  // string. text may point into this string. False, leaving the string as it was, when it
  // cannot grow.
  bool Set(const char* text, int maxLen = -1);
  // Appends at most maxLen bytes of text (all of it when maxLen is negative).
  bool Append(const char* text, int maxLen = -1);
  void Clear() { Set(nullptr); }

private:
  HeapBuf mBuf;
};

// A growable array of plain values (channel pairs, channel pointers).
template <typename T> class GrowArray {
  static_assert(std::is_trivially_copyable<T>::value, "GrowArray holds plain values");

public:
  GrowArray() = default;
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  T* Get() { return reinterpret_cast<T*>(mBuf.Get()); }
  const T* Get() const { return reinterpret_cast<const T*>(mBuf.Get()); }
  int GetSize() const { return mBuf.GetSize() / int(sizeof(T)); }
  T& operator[](int i) { return Get()[i]; }
  const T& operator[](int i) const { return Get()[i]; }

  // False when it cannot grow.
  bool Add(const T& value) {
    const int n = GetSize();
    if (!mBuf.Resize((n + 1) * int(sizeof(T))))
      return false;
    std::memcpy(mBuf.Get() + n * sizeof(T), &value, sizeof(T));
    return true;
  }

  // Sets the number of values; new ones are not initialised. False when it cannot grow.
  bool Resize(int n) {
    return n >= 0 && n <= INT32_MAX / int(sizeof(T)) && mBuf.Resize(n * int(sizeof(T)));
  }
  void Clear() { mBuf.Resize(0); }

private:
  HeapBuf mBuf{int(sizeof(T)) * 8};
};

// A list of owned objects, deleted with the list, last first.
template <typename T> class OwnedPtrList {
public:
  OwnedPtrList() = default;
  ~OwnedPtrList() { DeleteAll(); }
  OwnedPtrList(const OwnedPtrList&) = delete;
  OwnedPtrList& operator=(const OwnedPtrList&) = delete;

  int GetSize() const { return mPtrs.GetSize(); }
  // Null when i is outside the list.
  T* Get(int i) const { return i >= 0 && i < GetSize() ? mPtrs[i] : nullptr; }

  // Takes ownership; false (the object deleted) when the list cannot grow.
  bool Add(T* item) {
    if (mPtrs.Add(item))
      return true;
    delete item;
    return false;
  }

  void DeleteAll() {
    for (int i = GetSize() - 1; i >= 0; --i)
      delete mPtrs[i];
    mPtrs.Clear();
  }

private:
  GrowArray<T*> mPtrs;
};
