// Notification queue: positions collapse into the newest, states do not, a
// full queue drops the oldest, and the signal follows the queue's state.

#include "engine/threads/notification_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Posts short runs of notifications into a fresh queue on one thread and checks what comes back
// and in which order. Take on an empty queue yields nkNone, so the helper reads until that kind
// appears and keeps what came before it. The signal test instead mixes single takes with
// zero-timeout waits, which poll the state without blocking.
std::vector<TPlayerNotification> Drain(TNotificationQueue& queue) {
  std::vector<TPlayerNotification> taken;
  for (TPlayerNotification n = queue.Take(); n.Kind != nkNone; n = queue.Take()) taken.push_back(n);
  return taken;
}

struct CollapseCase {
  const char* name;
  std::vector<TPlayerNotification> posted;
  std::vector<TPlayerNotification> delivered;
};

TEST(NotificationQueueTest, PositionsCollapseIntoTheNewest) {
  const std::vector<CollapseCase> cases = {
      {"positions", {{nkPosition, 1}, {nkPosition, 2}, {nkPosition, 3}}, {{nkPosition, 3}}},
      {"alternating kinds",
       {{nkState, 1}, {nkPosition, 5}, {nkState, 2}},
       {{nkState, 1}, {nkPosition, 5}, {nkState, 2}}},
      {"states are never collapsed",
       {{nkState, 5}, {nkState, 1}, {nkFinished, 0}},
       {{nkState, 5}, {nkState, 1}, {nkFinished, 0}}},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNotificationQueue queue;
    for (const auto& n : c.posted) queue.Post(n);
    const auto taken = Drain(queue);
    // A failed size check ends the whole test here, before the loop can index past the end of the
    // shorter list.
    ASSERT_EQ(taken.size(), c.delivered.size());
    for (size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].Kind, c.delivered[i].Kind);
      EXPECT_EQ(taken[i].Value, c.delivered[i].Value);
    }
  }
}

TEST(NotificationQueueTest, FullQueueDropsTheOldest) {
  TNotificationQueue queue;
  // Alternate kinds so nothing collapses: 12 posts, 9 fit.
  for (int n = 0; n < 12; ++n) queue.Post({n % 2 ? nkPosition : nkState, n});
  EXPECT_EQ(queue.Count(), 9);
  const auto taken = Drain(queue);
  ASSERT_EQ(taken.size(), 9u);
  // Values 0 to 11 went in and 0, 1 and 2 were pushed out, so entry 0 holds 3 and entry 8 holds
  // 11.
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i].Value, static_cast<int64_t>(i + 3));
}

TEST(NotificationQueueTest, SignalIsSetWhilePendingAndEndsWithAnEmptyTake) {
  TNotificationQueue queue;
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrTimeout);
  queue.Post({nkPosition, 1});
  queue.Post({nkState, 2});
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrSignaled);
  EXPECT_EQ(queue.Take().Kind, nkPosition);
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrSignaled);  // one still pending
  EXPECT_EQ(queue.Take().Kind, nkState);
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrTimeout);
  EXPECT_EQ(queue.Take().Kind, nkNone);

  // Clear wakes the waiter; its empty take ends the signal, so the waiter's
  // next wait waits instead of returning at once again and again.
  queue.Post({nkPosition, 7});
  queue.Clear();
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrSignaled);
  EXPECT_EQ(queue.Take().Kind, nkNone);
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrTimeout);
  queue.Wake();
  EXPECT_EQ(queue.Take().Kind, nkNone);
  EXPECT_EQ(queue.Wait(0), TWaitResult::wrTimeout);
}

}  // namespace
