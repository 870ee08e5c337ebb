#pragma once
// A bounded queue of text lines that any number of threads fill and empty without a lock, a wait
// or an allocation: DebugLog runs on the audio thread too, where writing to the system log (a
// socket that can block) must not happen, so lines wait here for the main thread. A full queue
// drops the line and counts it.

#include <atomic>
#include <cstdint>
#include <cstring>

template <int kSlots, int kLineBytes> class DebugLogQueue {
  static_assert(kSlots > 1 && (kSlots & (kSlots - 1)) == 0, "positions wrap at 2^32");

public:
  DebugLogQueue() {
    for (int i = 0; i < kSlots; ++i)
      mSlots[i].sequence.store(uint32_t(i), std::memory_order_relaxed);
  }
  DebugLogQueue(const DebugLogQueue&) = delete;
  DebugLogQueue& operator=(const DebugLogQueue&) = delete;

  // Any thread: copies line (cut to kLineBytes - 1 bytes); false when the queue is full.
  bool Push(const char* line) {
    uint32_t pos = mTail.load(std::memory_order_relaxed);
    for (;;) {
      Slot& slot = mSlots[pos % kSlots];
      const int32_t lag = int32_t(slot.sequence.load(std::memory_order_acquire) - pos);
      if (lag == 0) {
        if (mTail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          const size_t n = strnlen(line, kLineBytes - 1);
          std::memcpy(slot.line, line, n);
          slot.line[n] = '\0';
          slot.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        mDropped.fetch_add(1, std::memory_order_relaxed);
        return false;
      } else {
        pos = mTail.load(std::memory_order_relaxed);
      }
    }
  }

  // Any thread: the oldest line into line (kLineBytes bytes); false when there is none.
  bool Pop(char* line) {
    uint32_t pos = mHead.load(std::memory_order_relaxed);
    for (;;) {
      Slot& slot = mSlots[pos % kSlots];
      const int32_t lag = int32_t(slot.sequence.load(std::memory_order_acquire) - (pos + 1));
      if (lag == 0) {
        if (mHead.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          std::memcpy(line, slot.line, kLineBytes);
          slot.sequence.store(pos + kSlots, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        return false;
      } else {
        pos = mHead.load(std::memory_order_relaxed);
      }
    }
  }

  // Any thread: the lines dropped since the last call.
  uint32_t TakeDropped() { return mDropped.exchange(0, std::memory_order_relaxed); }

private:
  // A slot is free for the push at position p when its sequence is p, and holds that push's line
  // for the pop at p when it is p + 1.
  struct Slot {
    std::atomic<uint32_t> sequence;
    char line[kLineBytes];
  };

  Slot mSlots[kSlots];
  std::atomic<uint32_t> mTail{0};
  std::atomic<uint32_t> mHead{0};
  std::atomic<uint32_t> mDropped{0};
};
