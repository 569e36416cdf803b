// Frame queue: keep-last reading as the display does it, the wait ends on
// abort and on no-more-data, slot data release, and a decoder thread feeding
// a display thread.

#include "engine/decode/frame_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "binding/av_util_slots.h"
#include "engine/read/packet_queue.h"
#include "engine_libraries.h"

namespace {

class FrameQueueTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    ASSERT_EQ(PacketQueueInit(packets_, nullptr), 0);
    PacketQueueStart(packets_);  // serial 1
  }
  void TearDown() override {
    FrameQueueDestroy(frames_);
    PacketQueueDestroy(packets_);
  }

  void Init(int maxSize, int keepLast) {
    ASSERT_EQ(FrameQueueInit(frames_, &packets_, maxSize, nullptr, keepLast), 0);
  }
  // Writes one slot with `pos` and the packet queue's current serial.
  void Write(int64_t pos) {
    TFrameSlot* slot = FrameQueuePeekWritable(frames_);
    ASSERT_NE(slot, nullptr);
    slot->Pos = pos;
    slot->Serial = packets_.Serial.load();
    FrameQueuePush(frames_);
  }

  // Blocks `call` on another thread, then runs `release`; returns what the
  // blocked call returned.
  template <class Call, class Release>
  TFrameSlot* ReleasedBy(Call call, Release release) {
    TFrameSlot* result = reinterpret_cast<TFrameSlot*>(1);
    std::thread waiter([&] { result = call(); });
    // Let the waiter reach the wait; the outcome must not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release();
    waiter.join();
    return result;
  }

  TPacketQueue packets_;
  TFrameQueue frames_;
};

TEST_F(FrameQueueTest, UsesAtMostSixteenSlots) {
  Init(20, 0);
  EXPECT_EQ(frames_.MaxSize, kFrameQueueSlots);
  for (int i = 0; i < kFrameQueueSlots; ++i) Write(i);  // none of these may block
  EXPECT_EQ(FrameQueueRemaining(frames_), kFrameQueueSlots);
  for (int i = 0; i < kFrameQueueSlots; ++i) EXPECT_NE(frames_.Slots[i].Frame, nullptr);
}

TEST_F(FrameQueueTest, KeepLastReadsAsTheDisplayDoes) {
  Init(3, 1);
  Write(100);
  EXPECT_EQ(FrameQueueLastPos(frames_), -1);  // nothing shown yet

  FrameQueueNext(frames_);  // the first picture goes on screen
  EXPECT_EQ(FrameQueueRemaining(frames_), 0);
  EXPECT_EQ(FrameQueuePeekLast(frames_)->Pos, 100);
  EXPECT_EQ(FrameQueueLastPos(frames_), 100);

  Write(200);
  Write(300);  // three slots in use: the one on screen and two waiting
  EXPECT_EQ(FrameQueueRemaining(frames_), 2);
  EXPECT_EQ(FrameQueuePeek(frames_)->Pos, 200);
  EXPECT_EQ(FrameQueuePeekNext(frames_)->Pos, 300);

  FrameQueueNext(frames_);  // 100 released, 200 on screen
  EXPECT_EQ(FrameQueuePeekLast(frames_)->Pos, 200);
  EXPECT_EQ(FrameQueuePeek(frames_)->Pos, 300);
  EXPECT_EQ(FrameQueueRemaining(frames_), 1);
  EXPECT_EQ(FrameQueueLastPos(frames_), 200);

  // A seek raises the packet serial: the picture on screen is stale.
  PacketQueueFlush(packets_);
  PacketQueueStart(packets_);
  EXPECT_EQ(FrameQueueLastPos(frames_), -1);

  // Without keep last every Next releases the slot at once.
  FrameQueueDestroy(frames_);
  Init(3, 0);
  Write(1);
  Write(2);
  FrameQueueNext(frames_);
  EXPECT_EQ(FrameQueueRemaining(frames_), 1);
  EXPECT_EQ(FrameQueuePeekLast(frames_)->Pos, 2);
  EXPECT_EQ(FrameQueuePeek(frames_)->Pos, 2);
  EXPECT_EQ(FrameQueueLastPos(frames_), -1);  // never shown
}

TEST_F(FrameQueueTest, WaitsEndOnAbortAndOnNoMoreData) {
  // A decoder blocked on a full picture queue: component close aborts the
  // packet queue and signals the frame queue.
  Init(3, 1);
  for (int i = 0; i < 3; ++i) Write(i);
  EXPECT_EQ(ReleasedBy([&] { return FrameQueuePeekWritable(frames_); },
                       [&] {
                         PacketQueueAbort(packets_);
                         FrameQueueSignal(frames_);
                       }),
            nullptr);
  FrameQueueDestroy(frames_);

  // The audio output blocked on an empty sample queue at the end of input.
  PacketQueueStart(packets_);
  Init(9, 1);
  EXPECT_EQ(ReleasedBy([&] { return FrameQueuePeekReadable(frames_); },
                       [&] {
                         packets_.NoMoreData = 1;
                         FrameQueueSignal(frames_);
                       }),
            nullptr);
  // No-more-data is still set: what is readable is still read.
  Write(5);
  TFrameSlot* slot = FrameQueuePeekReadable(frames_);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Pos, 5);
}

// Slot data: the frame reference and the subtitle images go with Next; the
// back-end picture stays with the slot until the queue is destroyed.
TEST_F(FrameQueueTest, ReleasesSlotDataAndBackEndReferences) {
  static int released[2];
  released[0] = released[1] = 0;
  auto releaseImage = [](void*) { ++released[0]; };
  auto releasePicture = [](void*) { ++released[1]; };
  static int image, picture;

  Init(3, 0);
  TFrameSlot* written = FrameQueuePeekWritable(frames_);
  ASSERT_NE(written, nullptr);
  written->Frame->format = AV_PIX_FMT_GRAY8;
  written->Frame->width = 64;
  written->Frame->height = 64;
  ASSERT_EQ(slot::av_frame_get_buffer(written->Frame, 0), 0);
  written->SubtitleImages.emplace_back(&image, releaseImage);
  written->SubtitleImages.emplace_back(&image, releaseImage);
  written->BackEndPicture.Reset(&picture, releasePicture);
  FrameQueuePush(frames_);

  FrameQueueNext(frames_);
  EXPECT_EQ(released[0], 2);
  EXPECT_EQ(released[1], 0);
  EXPECT_EQ(written->Frame->buf[0], nullptr);
  EXPECT_TRUE(written->SubtitleImages.empty());

  FrameQueueDestroy(frames_);
  EXPECT_EQ(released[1], 1);
}

// A decoder thread writes numbered pictures; the display thread reads them
// with keep last, checking that each arrives once, in order.
TEST_F(FrameQueueTest, DecoderAndDisplayThreads) {
  constexpr int kPictures = 5000;
  Init(3, 1);
  std::thread decoder([&] {
    for (int i = 1; i <= kPictures; ++i) {
      TFrameSlot* slot = FrameQueuePeekWritable(frames_);
      if (!slot) return;
      slot->Pos = i;
      slot->Pts = i * 0.04;
      FrameQueuePush(frames_);
    }
  });
  int64_t expected = 1;
  while (expected <= kPictures) {
    TFrameSlot* slot = FrameQueuePeekReadable(frames_);
    if (!slot) {
      ADD_FAILURE() << "the reader was released without a picture";
      break;
    }
    if (slot->Pos != expected || slot->Pts != expected * 0.04) {
      ADD_FAILURE() << "picture " << slot->Pos << " where " << expected << " was due";
      break;
    }
    FrameQueueNext(frames_);
    ++expected;
  }
  PacketQueueAbort(packets_);
  FrameQueueSignal(frames_);
  decoder.join();
  EXPECT_EQ(FrameQueuePeekLast(frames_)->Pos, kPictures);
  EXPECT_EQ(FrameQueueRemaining(frames_), 0);
}

}  // namespace
