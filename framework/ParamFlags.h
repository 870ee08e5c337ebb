#pragma once
// One flag per parameter that any thread raises, without waiting, and one thread takes: which
// parameters changed since that thread last looked.

#include "framework/Assert.h"

#include <atomic>
#include <cstdint>

class ParamFlags {
public:
  static constexpr int kMaxParams = 256;

  // Any thread.
  void Raise(int paramIdx) {
    QM_ASSERT(paramIdx >= 0 && paramIdx < kMaxParams, "paramIdx >= 0 && paramIdx < kMaxParams");
    mWords[paramIdx / 64].fetch_or(Bit(paramIdx), std::memory_order_release);
  }
  // The taking thread: whether the flag was raised, lowering it.
  bool Take(int paramIdx) {
    std::atomic<uint64_t>& word = mWords[paramIdx / 64];
    if (!(word.load(std::memory_order_relaxed) & Bit(paramIdx)))
      return false;
    return (word.fetch_and(~Bit(paramIdx), std::memory_order_acquire) & Bit(paramIdx)) != 0;
  }

private:
  static uint64_t Bit(int paramIdx) { return uint64_t(1) << (paramIdx % 64); }

  std::atomic<uint64_t> mWords[kMaxParams / 64] = {};
};
