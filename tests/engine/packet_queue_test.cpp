// Packet queue: the serial protocol, the totals, abort, and one producer and
// one consumer thread moving packets across flushes.

#include "engine/read/packet_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "binding/av_codec_slots.h"
#include "engine/read/flush_packet.h"
#include "engine_libraries.h"

namespace {

class PacketQueueTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    ASSERT_EQ(PacketQueueInit(queue_, nullptr), 0);
  }
  void TearDown() override { PacketQueueDestroy(queue_); }

  // A packet with `size` payload bytes all equal to `fill`.
  static AVPacket MakePacket(int size, uint8_t fill, int64_t pts, int64_t duration) {
    AVPacket packet{};
    EXPECT_EQ(slot::av_new_packet(&packet, size), 0);
    if (size > 0) std::memset(packet.data, fill, size);
    packet.pts = pts;
    packet.duration = duration;
    return packet;
  }

  TPacketQueue queue_;
};

TEST_F(PacketQueueTest, StartsAbortedThenCarriesSerialsAndTotals) {
  AVPacket early = MakePacket(16, 1, 0, 1);
  EXPECT_EQ(PacketQueuePut(queue_, &early), -1);  // not started: rejected, released by the queue
  EXPECT_EQ(early.buf, nullptr);
  EXPECT_EQ(queue_.PacketCount, 0);

  PacketQueueStart(queue_);
  EXPECT_EQ(queue_.Serial, 1);
  EXPECT_EQ(queue_.PacketCount, 1);
  EXPECT_EQ(queue_.Size, kPacketNodeOverhead);

  AVPacket a = MakePacket(100, 0xA, 1, 3);
  ASSERT_EQ(PacketQueuePut(queue_, &a), 0);
  ASSERT_EQ(PacketQueuePut(queue_, &FlushPacket()), 0);
  AVPacket b = MakePacket(10, 0xB, 2, 5);
  ASSERT_EQ(PacketQueuePut(queue_, &b), 0);
  ASSERT_EQ(PacketQueuePutNull(queue_, 7), 0);
  // A null packet counts 80 bytes and its (zero) duration.
  EXPECT_EQ(queue_.PacketCount, 5);
  EXPECT_EQ(queue_.Size, 100 + 10 + 5 * kPacketNodeOverhead);
  EXPECT_EQ(queue_.Duration, 8);

  struct Expected {
    bool flush;
    int serial;
    int size;
    uint8_t fill;
  };
  const Expected expected[] = {{true, 1, 0, 0}, {false, 1, 100, 0xA}, {true, 2, 0, 0},
                               {false, 2, 10, 0xB}, {false, 2, 0, 0}};
  for (const Expected& e : expected) {
    AVPacket packet{};
    int serial = -1;
    ASSERT_EQ(PacketQueueGet(queue_, &packet, false, &serial), 1);
    EXPECT_EQ(IsFlushPacket(&packet), e.flush);
    EXPECT_EQ(serial, e.serial);
    if (!e.flush) {
      ASSERT_EQ(packet.size, e.size);
      if (e.size) {
        EXPECT_EQ(packet.data[e.size - 1], e.fill);
      } else {
        EXPECT_EQ(packet.data, nullptr);
        EXPECT_EQ(packet.stream_index, 7);
      }
      slot::av_packet_unref(&packet);
    }
  }
  EXPECT_EQ(queue_.PacketCount, 0);
  EXPECT_EQ(queue_.Size, 0);
  EXPECT_EQ(queue_.Duration, 0);
  AVPacket none{};
  EXPECT_EQ(PacketQueueGet(queue_, &none, false, nullptr), 0);

  // Flush drops packets but keeps the serial and the no-more-data mark; the
  // next start raises the serial by one.
  AVPacket c = MakePacket(30, 0xC, 3, 1);
  ASSERT_EQ(PacketQueuePut(queue_, &c), 0);
  queue_.NoMoreData = 1;
  PacketQueueFlush(queue_);
  EXPECT_EQ(queue_.PacketCount, 0);
  EXPECT_EQ(queue_.Size, 0);
  EXPECT_EQ(queue_.Duration, 0);
  EXPECT_EQ(queue_.Serial, 2);
  EXPECT_EQ(queue_.NoMoreData, 1);
  PacketQueueStart(queue_);
  EXPECT_EQ(queue_.Serial, 3);
  EXPECT_EQ(queue_.NoMoreData, 0);  // cleared by the put of the flush packet
}

TEST_F(PacketQueueTest, AbortReleasesABlockedGetAndHidesQueuedPackets) {
  PacketQueueStart(queue_);
  AVPacket flush{};
  ASSERT_EQ(PacketQueueGet(queue_, &flush, true, nullptr), 1);

  int result = 0;
  std::thread consumer([&] {
    AVPacket packet{};
    result = PacketQueueGet(queue_, &packet, true, nullptr);
  });
  // Give the consumer time to block on the empty queue (the result does not
  // depend on it, only the path taken does).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  PacketQueueAbort(queue_);
  consumer.join();
  EXPECT_EQ(result, -1);

  // Aborted: puts fail and release, gets fail although packets are queued.
  PacketQueueStart(queue_);
  AVPacket a = MakePacket(8, 1, 0, 1);
  ASSERT_EQ(PacketQueuePut(queue_, &a), 0);
  PacketQueueAbort(queue_);
  AVPacket packet{};
  EXPECT_EQ(PacketQueueGet(queue_, &packet, true, nullptr), -1);
  AVPacket b = MakePacket(8, 2, 0, 1);
  EXPECT_EQ(PacketQueuePut(queue_, &b), -1);
  EXPECT_EQ(b.buf, nullptr);
  EXPECT_EQ(queue_.PacketCount, 2);  // the flush packet and A stay until flushed
}

// The read thread puts numbered packets in segments; between segments it
// seeks (flush + start). The decoder side checks order, serials and payload.
TEST_F(PacketQueueTest, ProducerAndConsumerAcrossFlushes) {
  constexpr int kSegments = 20;
  constexpr int kPerSegment = 500;
  constexpr int kEndStream = 99;
  PacketQueueStart(queue_);

  std::thread producer([&] {
    int64_t number = 0;
    for (int segment = 1; segment <= kSegments; ++segment) {
      for (int i = 0; i < kPerSegment; ++i, ++number) {
        AVPacket packet = MakePacket(static_cast<int>(number % 64), static_cast<uint8_t>(number),
                                     number, 2);
        packet.dts = segment;  // the serial the packet must arrive with
        if (PacketQueuePut(queue_, &packet) != 0) return PacketQueueAbort(queue_);
      }
      if (segment < kSegments) {
        PacketQueueFlush(queue_);
        PacketQueueStart(queue_);
      }
    }
    if (PacketQueuePutNull(queue_, kEndStream) != 0) PacketQueueAbort(queue_);
  });

  int currentSerial = 0;
  int64_t lastNumber = -1;
  int lastSegmentPackets = 0;
  bool failed = false;
  for (;;) {
    AVPacket packet{};
    int serial = -1;
    if (PacketQueueGet(queue_, &packet, true, &serial) != 1) {
      ADD_FAILURE() << "the producer could not put a packet";
      failed = true;
      break;
    }
    if (IsFlushPacket(&packet)) {
      if (serial <= currentSerial) failed = true;
      currentSerial = serial;
      continue;
    }
    if (packet.size == 0 && packet.stream_index == kEndStream) break;
    const int expectedSize = static_cast<int>(packet.pts % 64);
    if (serial != currentSerial || packet.dts != serial || packet.pts <= lastNumber ||
        packet.size != expectedSize ||
        (expectedSize && packet.data[expectedSize - 1] != static_cast<uint8_t>(packet.pts))) {
      ADD_FAILURE() << "packet " << packet.pts << " serial " << serial << " after flush serial "
                    << currentSerial << " put with serial " << packet.dts << ", size " << packet.size;
      failed = true;
    }
    lastNumber = packet.pts;
    if (serial == kSegments) ++lastSegmentPackets;
    slot::av_packet_unref(&packet);
    if (failed) break;
  }
  producer.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(currentSerial, kSegments);
  EXPECT_EQ(lastSegmentPackets, kPerSegment);  // nothing after the last seek is lost
  EXPECT_EQ(queue_.PacketCount, 0);
  EXPECT_EQ(queue_.Size, 0);
  EXPECT_EQ(queue_.Duration, 0);
}

}  // namespace
