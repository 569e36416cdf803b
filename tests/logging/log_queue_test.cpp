// The ring of log entries.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "logging/log_queue.h"

namespace {

// Pushes entries with inline and with heap text through the ring and checks order, removal by
// thread, overflow and the Ready event. Entry chooses the storage by length, keeping a byte for
// the terminator: 3000 characters on the heap give a LongTextSize of 3001. Drain pops until
// nothing is left, and that last failing Pop also resets Ready.
TLogEntry Entry(uint32_t thread, const std::string& text) {
  TLogEntry entry;
  entry.ThreadID = thread;
  if (text.size() < kLogTextSize) {
    std::memcpy(entry.Text, text.data(), text.size());
    entry.Text[text.size()] = '\0';
  } else {
    entry.LongTextSize = static_cast<int32_t>(text.size() + 1);
    entry.LongText.reset(new char[text.size() + 1]());
    std::memcpy(entry.LongText.get(), text.data(), text.size());
  }
  return entry;
}

std::vector<std::string> Drain(TLogQueue& queue) {
  std::vector<std::string> texts;
  TLogEntry entry;
  while (queue.Pop(entry)) texts.emplace_back(entry.TextView());
  return texts;
}

TEST(LogQueueTest, TakeByThreadRemovesAnyPositionKeepingTheOrder) {
  const std::string long1(3000, 'a'), long2(4000, 'b');
  // Offsets put the entries across the ring's wrap-around.
  for (int offset : {0, 120, 126}) {
    for (uint32_t taken : {1u, 3u, 5u}) {
      TLogQueue queue;
      for (int i = 0; i < offset; ++i) queue.Push(Entry(99, "filler"));
      // Popping the filler moves the ring's positions forward while leaving it empty.
      for (int i = 0; i < offset; ++i) {
        TLogEntry discard;
        queue.Pop(discard);
      }
      queue.Push(Entry(1, "one"));
      queue.Push(Entry(2, long1));
      queue.Push(Entry(3, "three"));
      queue.Push(Entry(4, long2));
      queue.Push(Entry(5, "five"));
      TLogEntry out;
      ASSERT_TRUE(queue.TakeByThread(out, taken));
      EXPECT_EQ(out.ThreadID, taken);
      // No entry has thread 42; a failed search must leave the remaining four as they were.
      EXPECT_FALSE(queue.TakeByThread(out, 42));
      std::vector<std::string> expected = {"one", long1, "three", long2, "five"};
      // Threads are numbered from 1, so taking thread 3 removes index 2, "three".
      expected.erase(expected.begin() + (taken - 1));
      EXPECT_EQ(Drain(queue), expected) << "offset " << offset << ", thread " << taken;
      EXPECT_FALSE(queue.Ready().IsSet());
    }
  }
}

TEST(LogQueueTest, FullRingDropsTheOldestAndClearEmptiesIt) {
  TLogQueue queue;
  // The ring keeps 127 entries, so 130 pushes drop 0, 1 and 2, and the oldest one left begins with
  // "3.".
  for (int i = 0; i < 130; ++i) queue.Push(Entry(1, std::to_string(i) + std::string(2100, '.')));
  EXPECT_EQ(queue.Count(), 127);
  TLogEntry first;
  ASSERT_TRUE(queue.Pop(first));
  EXPECT_EQ(std::string(first.TextView()).substr(0, 2), "3.");
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  // Clear leaves the event set; the Pop that finds nothing resets it.
  EXPECT_TRUE(queue.Ready().IsSet());
  EXPECT_FALSE(queue.Pop(first));
  EXPECT_FALSE(queue.Ready().IsSet());
}

}  // namespace
