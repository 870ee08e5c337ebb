/*
 * Keeps one latest value per parameter and hands the set to the ring as a single batch.
 */
#include "framework/ParamChangeQueue.h"

#include "framework/Assert.h"

void ParamChangeQueue::Stage(int paramIdx, double plain) {
  QM_ASSERT(paramIdx >= 0 && paramIdx < kMaxParams, "paramIdx >= 0 && paramIdx < kMaxParams");
  // Counts a parameter once however often it is staged, so mStagedCount is zero exactly when no
  // flag is set.
  if (!mStaged[paramIdx]) {
    mStaged[paramIdx] = true;
    ++mStagedCount;
  }
  mValue[paramIdx] = plain;
}

bool ParamChangeQueue::Publish() {
  if (mStagedCount == 0)
    return true;
  Change batch[kMaxParams];
  uint32_t n = 0;
  for (int i = 0; i < kMaxParams; ++i)
    if (mStaged[i])
      batch[n++] = Change{i, mValue[i]};
  if (!mRing.Push(batch, n))
    return false;
  for (int i = 0; i < kMaxParams; ++i)
    mStaged[i] = false;
  mStagedCount = 0;
  return true;
}
