#include "framework/ParamChangeQueue.h"

#include "framework/Assert.h"

ParamChangeQueue::ParamChangeQueue() {
  for (int16_t& slot : mSlot)
    slot = -1;
}

void ParamChangeQueue::Stage(int paramIdx, double plain) {
  QM_ASSERT(paramIdx >= 0 && paramIdx < kMaxParams, "paramIdx >= 0 && paramIdx < kMaxParams");
  int16_t& slot = mSlot[paramIdx];
  if (slot < 0) {
    slot = int16_t(mStagedCount++);
    mStaged[slot].paramIdx = paramIdx;
  }
  mStaged[slot].plain = plain;
}

bool ParamChangeQueue::Publish() {
  if (mStagedCount == 0)
    return true;
  if (!mRing.Push(mStaged, uint32_t(mStagedCount)))
    return false;
  for (int i = 0; i < mStagedCount; ++i)
    mSlot[mStaged[i].paramIdx] = -1;
  mStagedCount = 0;
  return true;
}
