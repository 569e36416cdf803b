// Command queue: ring order, the oldest record is lost when full, reset.

#include "engine/threads/event_queue.h"

#include <gtest/gtest.h>

namespace {

// Each command carries a number in user.code, so the popped values show which records the queue
// kept, dropped or reordered.
SDL_Event Numbered(int n) {
  SDL_Event event = MakeUserCommand(SDL_USEREVENT, nullptr);
  event.user.code = n;
  return event;
}

TEST(EventQueueTest, FullQueueDropsTheOldestCommand) {
  TEventQueue queue;
  // The queue holds 127, so the 128th push costs number 1 and leaves 2 to 128.
  for (int n = 1; n <= 128; ++n) queue.PushEvent(Numbered(n));
  EXPECT_EQ(queue.Count(), 127);
  SDL_Event event;
  for (int n = 2; n <= 128; ++n) {
    ASSERT_TRUE(queue.PopEvent(event));
    EXPECT_EQ(event.user.code, n);
  }
  EXPECT_FALSE(queue.PopEvent(event));
}

TEST(EventQueueTest, PopsInOrderAcrossTheWrapAndCarriesTheVideoState) {
  TEventQueue queue;
  SDL_Event event;
  int marker = 0;
  for (int round = 0; round < 3; ++round) {
    // Each round stays below the 127 limit, so nothing is dropped, while 300 pushes in total carry
    // the ring past its end.
    for (int n = 0; n < 100; ++n) queue.PushEvent(Numbered(round * 100 + n));
    for (int n = 0; n < 100; ++n) {
      ASSERT_TRUE(queue.PopEvent(event));
      EXPECT_EQ(event.user.code, round * 100 + n);
    }
  }
  // Only the address of marker is compared, so an int can take the video state's place.
  queue.PushEvent(MakeUserCommand(kCloseRequestEvent, &marker));
  ASSERT_TRUE(queue.PopEvent(event));
  EXPECT_EQ(event.type, kCloseRequestEvent);
  EXPECT_EQ(event.user.data1, &marker);
}

TEST(EventQueueTest, ResetDropsPendingCommands) {
  TEventQueue queue;
  for (int n = 0; n < 5; ++n) queue.PushEvent(Numbered(n));
  queue.Reset();
  SDL_Event event;
  EXPECT_FALSE(queue.PopEvent(event));
  queue.PushEvent(Numbered(9));
  ASSERT_TRUE(queue.PopEvent(event));
  EXPECT_EQ(event.user.code, 9);
}

}  // namespace
