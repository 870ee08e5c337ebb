#pragma once
// Parameter values the main thread sets, on their way to whoever owns the DSP state (the audio
// thread while the instance is active). A batch (one edit, a whole state, a preset) is staged and
// then published at once, so the owner applies all of it at one block boundary or none of it yet.
// A batch that finds the ring full stays staged, merged per parameter with later ones, and goes
// out with the next publication: nothing is lost and nothing waits. A batch goes out in the order
// of the parameters' indexes.

#include "framework/SpscRing.h"

#include <cstdint>

class ParamChangeQueue {
public:
  static constexpr int kMaxParams = 256;

  // A plain value, as the parameter stores it: a state's exact numbers arrive unchanged.
  struct Change {
    int32_t paramIdx;
    double plain;
  };

  // Producer (main thread, instance lock held): the parameter's latest value in this batch.
  void Stage(int paramIdx, double plain);
  // Producer: whether the parameter has a value in the batch.
  bool IsStaged(int paramIdx) const { return mStaged[paramIdx]; }
  // Producer: everything staged to the owner; false when it stays staged for lack of room.
  bool Publish();
  // Consumer (the DSP state's owner): apply(change) for every published change, oldest first.
  template <class Apply> void Drain(Apply&& apply) { mRing.Drain(apply); }

private:
  static constexpr uint32_t kCapacity = 1024;

  SpscRing<Change, kCapacity> mRing;
  // Producer only: each parameter's staged value, whether it has one, and how many have.
  double mValue[kMaxParams] = {};
  bool mStaged[kMaxParams] = {};
  int mStagedCount = 0;
};
