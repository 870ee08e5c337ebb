#pragma once
// One flag per parameter that any thread raises, without waiting, and one thread takes: which
// parameters changed since that thread last looked. A thread that raises many in a row (the audio
// thread, for a block's automation) gathers them first and raises them together, one atomic
// operation per word instead of one per flag.

#include "framework/Assert.h"

#include <atomic>
#include <cstdint>

class ParamFlags {
public:
  static constexpr int kMaxParams = 256;

  // Flags one thread gathers for itself, plain memory: no other thread sees them until raised.
  class Gathered {
  public:
    void Add(int paramIdx) {
      QM_ASSERT(paramIdx >= 0 && paramIdx < kMaxParams, "paramIdx >= 0 && paramIdx < kMaxParams");
      mWords[paramIdx / 64] |= Bit(paramIdx);
    }
    void Clear() {
      for (uint64_t& word : mWords)
        word = 0;
    }

  private:
    friend class ParamFlags;
    uint64_t mWords[kMaxParams / 64] = {};
  };

  // Any thread.
  void Raise(int paramIdx) {
    QM_ASSERT(paramIdx >= 0 && paramIdx < kMaxParams, "paramIdx >= 0 && paramIdx < kMaxParams");
    mWords[paramIdx / 64].fetch_or(Bit(paramIdx), std::memory_order_release);
  }
  // Any thread: every flag gathered raised; gathered stays as it was.
  void Raise(const Gathered& gathered) {
    for (int w = 0; w < kMaxParams / 64; ++w)
      if (gathered.mWords[w])
        mWords[w].fetch_or(gathered.mWords[w], std::memory_order_release);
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
