#pragma once
// The record that carries state between the plug-in and its host.

#include "framework/Assert.h"
#include "framework/Containers.h"

#include <cstdint>
#include <cstring>

// A byte chunk of fixed capacity with a write cursor. Values are stored in the processor's byte
// order (little-endian on every target of this build). Writes never grow the chunk: the capacity
// is sized beforehand by the program, so a write past it is a programming error. Reads take a
// position, are checked against the chunk's current size (the bytes really there), and return
// the position after the value or -1.
class StateChunk {
public:
  StateChunk() = default;
  StateChunk(const StateChunk&) = delete;
  StateChunk& operator=(const StateChunk&) = delete;

  uint8_t* GetData() { return mBytes.Get(); }
  const uint8_t* GetData() const { return mBytes.Get(); }
  // The chunk's current size: its capacity for writing, the bytes that count for reading.
  int Size() const { return mBytes.GetSize(); }
  // Sets the size; shrinking keeps the storage, so growing back to an earlier size never
  // allocates. False when it cannot grow.
  bool Resize(int size) { return mBytes.Resize(size); }
  // Makes room for capacity bytes without changing the size.
  bool Reserve(int capacity) { return mBytes.Reserve(capacity); }

  int GetCursor() const { return mCursor; }
  void SetCursor(int cursor) { mCursor = cursor; }
  void Clear() { mCursor = 0; }

  // Appends n bytes at the cursor; returns the new cursor.
  int PutBytes(const void* data, int n) {
    AssertSize(n);
    if (n > 0)
      std::memcpy(mBytes.Get() + mCursor, data, size_t(n));
    mCursor += n;
    return mCursor;
  }

  template <typename T> int Put(const T* value) { return PutBytes(value, int(sizeof(T))); }

  // Reads n bytes at startPos into out; -1 (out untouched) when they are not all there.
  int GetBytes(void* out, int n, int startPos) const {
    if (startPos < 0 || n < 0 || n > Size() - startPos)
      return -1;
    if (n > 0)
      std::memcpy(out, mBytes.Get() + startPos, size_t(n));
    return startPos + n;
  }

  template <typename T> int Get(T* value, int startPos) const {
    return GetBytes(value, int(sizeof(T)), startPos);
  }

private:
  void AssertSize(int n) const { QM_ASSERT(n >= 0 && n <= Size() - mCursor, "notEnoughAllocated"); }

  HeapBuf mBytes{256};
  int32_t mCursor = 0;
};
