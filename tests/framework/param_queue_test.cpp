// The way of parameter values from the main thread to the DSP state's owner: batches whole and in
// order, a full ring that loses nothing, and the owner's side, where the value applied is the one
// handed over. The ring between two threads runs under ThreadSanitizer too.

#include "framework/ParamChangeQueue.h"
#include "framework/SpscRing.h"
#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<ParamChangeQueue::Change> Drained(ParamChangeQueue& queue) {
  std::vector<ParamChangeQueue::Change> changes;
  queue.Drain([&](const ParamChangeQueue::Change& change) { changes.push_back(change); });
  return changes;
}

TEST(ParamChangeQueue, BatchGoesOutWholeInIndexOrderWithEachParametersLastValue) {
  ParamChangeQueue queue;
  queue.Stage(7, 1.0);
  queue.Stage(2, 5.0);
  EXPECT_TRUE(Drained(queue).empty()) << "a staged change went out before its batch";
  queue.Stage(7, 3.0);
  ASSERT_TRUE(queue.Publish());
  const std::vector<ParamChangeQueue::Change> changes = Drained(queue);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].paramIdx, 2);
  EXPECT_EQ(changes[0].plain, 5.0);
  EXPECT_EQ(changes[1].paramIdx, 7);
  EXPECT_EQ(changes[1].plain, 3.0);
  EXPECT_TRUE(Drained(queue).empty());
}

TEST(ParamChangeQueue, FullRingKeepsTheBatchStagedUntilThereIsRoom) {
  ParamChangeQueue queue;
  std::map<int, double> last;
  int published = 0, refused = 0;
  for (int batch = 0; batch < 200; ++batch) {
    for (int i = 0; i < 61; ++i) {
      queue.Stage(i, batch * 100.0 + i);
      last[i] = batch * 100.0 + i;
    }
    queue.Publish() ? ++published : ++refused;
  }
  EXPECT_GT(published, 0);
  EXPECT_GT(refused, 0) << "the ring never filled";
  std::map<int, double> applied;
  for (const auto& change : Drained(queue))
    applied[change.paramIdx] = change.plain;
  EXPECT_NE(applied, last) << "the batches that found no room went out anyway";
  ASSERT_TRUE(queue.Publish()) << "room was made, yet the waiting batch stayed";
  for (const auto& change : Drained(queue))
    applied[change.paramIdx] = change.plain;
  EXPECT_EQ(applied, last) << "a value was lost on the way";
}

// The owner's side, through the plug-in base: while the audio thread owns the DSP state, an edit
// reaches OnParamChange only when the owner takes it, with the value that was set.
struct ValuePlug : TestPlug {
  ValuePlug() {
    AddParam(0, new IDoubleParam("gain", 1, "dB", 0.0, -12.0, 12.0));
    AddParam(1, new IBoolParam("switch", false));
  }
  void OnParamChange(int paramIdx) override {
    Record("change", paramIdx);
    mCalls.back() += " " + std::to_string(GetDspValue(paramIdx));
  }
};

TEST(ParamChangeQueue, TheOwnerAppliesWhatTheMainThreadSetAndNothingWaits) {
  ValuePlug plug;
  plug.SetDspOnAudioThread(true);
  plug.mCalls.clear();
  plug.SetParamFromEditor(0, 0.75);
  EXPECT_EQ(plug.mCalls, (std::vector<std::string>{"notify 0 0.750000"}));
  // The host automates the same parameter before the block that takes the edit.
  plug.GetParam(0)->SetPlain(-12.0);
  plug.mCalls.clear();
  plug.ApplyQueuedParamChanges();
  EXPECT_EQ(plug.mCalls, (std::vector<std::string>{"change 0 6.000000"}));
  EXPECT_EQ(plug.GetParam(0)->GetPlain(), 6.0) << "the value applied last is the one that holds";

  // Edits while the owner takes nothing fill the ring; the one that waits goes out on a retry.
  for (int i = 0; i < 3000; ++i)
    plug.SetParamFromEditor(i % 2, (i % 100) / 100.0);
  plug.ApplyQueuedParamChanges();
  plug.RetryParamChanges();
  plug.mCalls.clear();
  plug.ApplyQueuedParamChanges();
  ASSERT_FALSE(plug.mCalls.empty()) << "the waiting batch never went out";
  EXPECT_EQ(plug.GetDspValue(0), plug.GetParam(0)->FromNormalized(0.98));
  EXPECT_EQ(plug.GetDspValue(1), 1.0);

  // Handed back to the main thread, which then applies its edits itself.
  plug.SetDspOnAudioThread(false);
  plug.mCalls.clear();
  plug.SetParamFromEditor(1, 0.0);
  EXPECT_EQ(plug.mCalls, (std::vector<std::string>{"notify 1 0.000000", "change 1 0.000000"}));
}

TEST(SpscRing, TwoThreadsPassEveryItemInOrder) {
  SpscRing<uint32_t, 64> ring;
  constexpr uint32_t kItems = 199998;
  std::thread producer([&] {
    uint32_t next = 0;
    while (next < kItems) {
      const uint32_t batch[3] = {next, next + 1, next + 2};
      if (ring.Push(batch, 3))
        next += 3;
    }
  });
  uint32_t expected = 0;
  bool inOrder = true;
  while (expected < kItems)
    ring.Drain([&](uint32_t item) { inOrder = inOrder && item == expected++; });
  producer.join();
  EXPECT_TRUE(inOrder) << "an item came out of its order";
  EXPECT_TRUE(ring.Empty());
}

} // namespace
