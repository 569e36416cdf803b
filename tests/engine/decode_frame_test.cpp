// The decode step on real decoders: packets of an older serial are skipped
// after a flush, audio timestamps are predicted from the start pts again
// after each flush, the end of stream marks the serial finished, an abort
// ends the step, video timestamps follow DecoderReorderPTS, and subtitles
// are answered from the packet they came from.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decoder_test_support.h"
#include "engine/decode/decode_frame.h"
#include "engine/decode/decoder.h"

namespace {

using DecodeFrameTest = DecoderTest;

constexpr int kPcmPacketBytes = 160;  // 80 mono 16-bit samples

TEST_F(DecodeFrameTest, AudioSkipsOlderSerialsAndPredictsPtsFromTheStartAfterEachFlush) {
  TDecoder& decoder = is_->AudioDecoding.Decoder;
  OpenPcmDecoder(decoder, is_->AudioQueue);
  decoder.StartPts = 500;  // ms
  decoder.StartPtsTb = {1, 1000};
  FrameHolder frame(slot::av_frame_alloc());

  // Serial 1: two packets without pts continue from the start pts.
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 1, AV_NOPTS_VALUE));
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 1, AV_NOPTS_VALUE));
  for (int64_t expected : {4000, 4080}) {  // 0.5 s at 8000 Hz, then + 80 samples
    ASSERT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, frame.get(), nullptr), 1);
    EXPECT_EQ(frame->pts, expected);
    EXPECT_EQ(frame->nb_samples, 80);
    slot::av_frame_unref(frame.get());
  }
  EXPECT_EQ(decoder.PacketSerial, 1);

  // A seek: a packet still queued from before, then the flush (serial 2).
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 9, 9000));
  is_->Seek.FlushSeen = false;
  PacketQueueStart(is_->AudioQueue);
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 2, 2000));
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 2, AV_NOPTS_VALUE));
  for (int64_t expected : {16000, 16080}) {
    ASSERT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, frame.get(), nullptr), 1);
    EXPECT_EQ(frame->pts, expected);
    EXPECT_EQ(reinterpret_cast<int16_t*>(frame->data[0])[0], 0x0202) << "stale packet decoded";
    slot::av_frame_unref(frame.get());
  }
  EXPECT_EQ(decoder.PacketSerial, 2);
  EXPECT_TRUE(is_->Seek.FlushSeen);

  // After a flush without a start pts, a packet without pts has none.
  PacketQueueStart(is_->AudioQueue);
  decoder.StartPts = AV_NOPTS_VALUE;
  Put(is_->AudioQueue, MakePacket(kPcmPacketBytes, 3, AV_NOPTS_VALUE));
  ASSERT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, frame.get(), nullptr), 1);
  EXPECT_EQ(frame->pts, AV_NOPTS_VALUE);
  slot::av_frame_unref(frame.get());

  // End of stream finishes serial 3; an abort ends the step.
  EXPECT_EQ(decoder.Finished, 0);
  ASSERT_EQ(PacketQueuePutNull(is_->AudioQueue, 0), 0);
  EXPECT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, frame.get(), nullptr), 0);
  EXPECT_EQ(decoder.Finished, 3);
  PacketQueueAbort(is_->AudioQueue);
  EXPECT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, frame.get(), nullptr), -1);
}

TEST_F(DecodeFrameTest, VideoPtsFollowDecoderReorderPTS) {
  struct Case {
    int32_t reorder;
    int64_t pts;
    int64_t dts;
    int64_t expected;
  };
  const Case cases[] = {
      {-1, 10, 7, 10},                          // best effort: the pts when it is sound
      {-1, AV_NOPTS_VALUE, 7, 7},               // best effort: the dts without a pts
      {0, 10, 7, 7},                            // the packet's dts
      {1, 10, 7, 10},                           // the frame's own pts
      {1, AV_NOPTS_VALUE, 7, AV_NOPTS_VALUE},   // ... even when it has none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reorder " + std::to_string(c.reorder) + " pts " + std::to_string(c.pts));
    NewVideoState(kSyncExternalClock);
    OpenRawVideoDecoder();
    player_->SetDecoderReorderPTS(c.reorder);
    FrameHolder frame(slot::av_frame_alloc());
    Put(is_->VideoQueue, MakePacket(4, 100, c.pts, c.dts));
    ASSERT_EQ(DecodeFrame(*hosts_, is_.get(), is_->VideoDecoding.Decoder, frame.get(), nullptr), 1);
    EXPECT_EQ(frame->pts, c.expected);
  }
}

TEST_F(DecodeFrameTest, SubtitlesComeFromTheCurrentSerialAndEndAtTheNullPacket) {
  TDecoder& decoder = is_->SubtitleDecoding.Decoder;
  OpenDecoder(decoder, is_->SubtitleQueue, AV_CODEC_ID_TEXT,
              [](AVCodecContext* context) { context->pkt_timebase = {1, 1000}; });
  auto putText = [&](const char* text, int64_t pts) {
    AVPacket packet = MakePacket(static_cast<int>(std::strlen(text)), 0, pts, pts);
    std::memcpy(packet.data, text, std::strlen(text));
    packet.duration = 1000;
    Put(is_->SubtitleQueue, packet);
  };

  putText("stale", 0);
  PacketQueueStart(is_->SubtitleQueue);  // a seek: serial 2
  putText("fresh", 5000);
  AVSubtitle subtitle{};
  ASSERT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, nullptr, &subtitle), 1);
  ASSERT_EQ(subtitle.num_rects, 1u);
  ASSERT_NE(subtitle.rects[0]->ass, nullptr);
  EXPECT_NE(std::strstr(subtitle.rects[0]->ass, "fresh"), nullptr) << subtitle.rects[0]->ass;
  slot::avsubtitle_free(&subtitle);

  ASSERT_EQ(PacketQueuePutNull(is_->SubtitleQueue, 0), 0);
  EXPECT_EQ(DecodeFrame(*hosts_, is_.get(), decoder, nullptr, &subtitle), 0);
  EXPECT_EQ(decoder.Finished, 2);
  EXPECT_EQ(subtitle.num_rects, 0u);
}

}  // namespace
