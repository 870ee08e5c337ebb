// The queue that carries diagnostics from any thread (the audio thread included) to the main
// thread without a lock: order, overflow, long lines, and many writers against one reader.
#include "framework/DebugLogQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DebugLogQueue, KeepsOrderDropsWhenFullAndCountsWhatItDropped) {
  DebugLogQueue<8, 16> queue;
  char line[16];
  // Many rounds: positions wrap around the slots again and again.
  for (int round = 0; round < 100; ++round) {
    // Eleven lines meet 8 slots: 0 to 7 go in, 8 to 10 are refused, and those make the 3 that
    // TakeDropped reports.
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(queue.Push(std::to_string(round * 100 + i).c_str()), i < 8) << "line " << i;
    EXPECT_EQ(queue.TakeDropped(), 3u) << "round " << round;
    EXPECT_EQ(queue.TakeDropped(), 0u) << "the count starts again";
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(queue.Pop(line)) << "round " << round << ", line " << i;
      EXPECT_EQ(std::string(line), std::to_string(round * 100 + i));
    }
    EXPECT_FALSE(queue.Pop(line)) << "an empty queue gave a line";
  }
  // A slot of 16 bytes holds 15 characters and the terminator.
  ASSERT_TRUE(queue.Push("a line longer than a slot"));
  ASSERT_TRUE(queue.Pop(line));
  EXPECT_EQ(std::string(line), "a line longer t") << "cut to the slot, terminated";
}

TEST(DebugLogQueue, ManyWritersAndOneReaderLoseNothingTheyWereNotTold) {
  DebugLogQueue<64, 32> queue;
  const int kWriters = 4;
  const int kLines = 20000;
  std::atomic<int> refused{0};
  std::atomic<int> writing{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      char line[32];
      for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "%d %d", w, i);
        if (!queue.Push(line))
          ++refused;
      }
      // Counted down only after this writer's last Push, so zero tells the reader that no more
      // lines can come.
      --writing;
    });
  }
  std::vector<int> last(kWriters, -1);
  int received = 0;
  char line[32];
  for (bool more = true; more;) {
    // Read before draining, not after: once it is zero, the drain below finds all that is left.
    // Checked after the drain, it could miss a line pushed between the last failed Pop and the
    // check.
    more = writing > 0;
    while (queue.Pop(line)) {
      int w = -1, i = -1;
      ASSERT_EQ(std::sscanf(line, "%d %d", &w, &i), 2) << "a torn line: " << line;
      ASSERT_TRUE(w >= 0 && w < kWriters) << line;
      // Greater, not exactly one more, because refused lines leave gaps in a writer's numbers.
      EXPECT_GT(i, last[w]) << "writer " << w << "'s lines out of order";
      last[w] = i;
      ++received;
    }
  }
  for (std::thread& writer : writers)
    writer.join();
  // Each of the 80000 lines was either received or refused to its writer; the joins above make the
  // refused count final.
  EXPECT_EQ(received + refused, kWriters * kLines);
  EXPECT_EQ(queue.TakeDropped(), uint32_t(refused.load()));
  EXPECT_GT(received, 0);
}

} // namespace
