#pragma once
// A ring of fixed size between one producer thread and one consumer thread that neither allocates
// nor waits: the producer's pushes become visible to the consumer all at once, in order.

#include <atomic>
#include <cstdint>

template <class T, uint32_t Capacity> class SpscRing {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
  // Producer: all n items, or none of them when the ring lacks room.
  bool Push(const T* items, uint32_t n) {
    const uint32_t write = mWrite.load(std::memory_order_relaxed);
    if (n > Capacity - (write - mRead.load(std::memory_order_acquire)))
      return false;
    for (uint32_t i = 0; i < n; ++i)
      mItems[(write + i) & (Capacity - 1)] = items[i];
    mWrite.store(write + n, std::memory_order_release);
    return true;
  }

  // Consumer: take(item) for every item pushed so far, oldest first; how many there were.
  template <class Take> uint32_t Drain(Take&& take) {
    const uint32_t read = mRead.load(std::memory_order_relaxed);
    const uint32_t write = mWrite.load(std::memory_order_acquire);
    for (uint32_t at = read; at != write; ++at)
      take(mItems[at & (Capacity - 1)]);
    mRead.store(write, std::memory_order_release);
    return write - read;
  }

  // Consumer: whether anything waits.
  bool Empty() const {
    return mRead.load(std::memory_order_relaxed) == mWrite.load(std::memory_order_acquire);
  }

private:
  T mItems[Capacity];
  // Apart, so that the two threads do not share a cache line for their own index.
  alignas(64) std::atomic<uint32_t> mWrite{0};
  alignas(64) std::atomic<uint32_t> mRead{0};
};
