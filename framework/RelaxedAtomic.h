#pragma once
// A value that one thread writes while another reads it, with no order towards other memory: a
// reader sees the old or the new value, never a torn one. On x86-64 and aarch64 both accesses are
// plain loads and stores, so a hot loop may read one freely.

#include <atomic>

template <class T> class RelaxedAtomic {
public:
  constexpr RelaxedAtomic(T value = T()) : mValue(value) {}
  T Get() const { return mValue.load(std::memory_order_relaxed); }
  void Set(T value) { mValue.store(value, std::memory_order_relaxed); }

  RelaxedAtomic(const RelaxedAtomic&) = delete;
  RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

private:
  static_assert(std::atomic<T>::is_always_lock_free, "a relaxed value must not take a lock");
  std::atomic<T> mValue;
};
