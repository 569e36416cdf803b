// Video state set-up: the queue set with its sizes, keep-last flags and
// bindings, and the clocks following their queues' serials.

#include "engine/open/video_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/sync/sync.h"
#include "engine_libraries.h"

namespace {

using VideoStateTest = EngineLibrariesTest;

TEST_F(VideoStateTest, CreatesQueuesAndClocks) {
  auto is = std::make_unique<TVideoState>();
  ASSERT_EQ(CreateVideoStateQueues(*is, nullptr), 0);
  InitVideoStateClocks(*is, kSyncExternalClock, 1.5);

  struct Expected {
    const TFrameQueue& frames;
    int maxSize;
    int keepLast;
    const TPacketQueue& packets;
  };
  const Expected expected[] = {{is->PictureQueue, 3, 1, is->VideoQueue},
                               {is->SubtitleFrameQueue, 16, 0, is->SubtitleQueue},
                               {is->SampleQueue, 9, 1, is->AudioQueue}};
  for (const Expected& e : expected) {
    EXPECT_EQ(e.frames.MaxSize, e.maxSize);
    EXPECT_EQ(e.frames.KeepLast, e.keepLast);
    EXPECT_EQ(e.frames.PacketQueue, &e.packets);
    EXPECT_EQ(e.packets.AbortRequest, 1);  // packet queues start aborted
  }

  EXPECT_EQ(is->Sync.Type, kSyncExternalClock);
  EXPECT_EQ(is->ExternalClk.Speed, 1.5);
  EXPECT_EQ(is->AudioOut.ClockSerial, -1);
  // The video clock follows the video queue: a start (serial 1) leaves the
  // new clock (serial -1) without a value until it is set on serial 1.
  PacketQueueStart(is->VideoQueue);
  SetClockAt(is->VideoClk, 3.0, 1, 10.0);
  EXPECT_EQ(GetClockAt(is->VideoClk, 10.0), 3.0);
  PacketQueueFlush(is->VideoQueue);
  PacketQueueStart(is->VideoQueue);
  EXPECT_TRUE(std::isnan(GetClockAt(is->VideoClk, 10.0)));
  // The external clock follows its own serial.
  SetClockAt(is->ExternalClk, 4.0, 0, 10.0);
  EXPECT_EQ(GetClockAt(is->ExternalClk, 10.0), 4.0);

  DestroyVideoStateQueues(*is);
  DestroyVideoStateQueues(*is);  // again, as the destructor does: nothing left to free
}

}  // namespace
