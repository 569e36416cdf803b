// The audio decoder thread on a real PCM decoder: sample frames reach the
// sample queue with pts, duration and serial, through the audio graph
// (AudioFilters applied, device format forced) or around it; and the channel
// mask of a frame counts only when it names exactly the frame's channels.

#include <gtest/gtest.h>

#include <cmath>

#include "decoder_test_support.h"
#include "engine/decode/audio_decoder_thread.h"
#include "engine/audio/frame_channel_layout.h"
#include "engine/decode/frame_queue.h"

namespace {

using AudioDecoderThreadTest = DecoderTest;

constexpr int kSamples = 80;

// 80 mono samples of `value` (16-bit little endian), pts in ms.
AVPacket PcmPacket(int16_t value, int64_t ptsMs) {
  AVPacket packet = MakePacket(kSamples * 2, 0, ptsMs);
  for (int i = 0; i < kSamples; ++i) {
    packet.data[2 * i] = static_cast<uint8_t>(value & 0xff);
    packet.data[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
  }
  return packet;
}

TEST_F(AudioDecoderThreadTest, QueuesSampleFramesThroughOrAroundTheGraph) {
  struct Case {
    bool disableFilter;
    int16_t expectedSample;
  };
  for (const Case c : {Case{true, 1000}, Case{false, 500}}) {
    SCOPED_TRACE(c.disableFilter ? "without filters" : "through volume=0.5");
    NewVideoState(kSyncExternalClock);
    player_->SetDisableAudioFilter(c.disableFilter);
    player_->SetAudioFilters("volume=0.5");
    is_->AudioOut.Tgt = {8000, 1, AV_CH_LAYOUT_MONO, AV_SAMPLE_FMT_S16, 2, 16000};
    OpenPcmDecoder(is_->AudioDecoding.Decoder, is_->AudioQueue);  // serial 1; the thread's start: 2
    ASSERT_EQ(DecoderStart(player_.get(), is_->AudioDecoding.Decoder, PlayerAudioDecoderThread, is_.get()), 0);
    Put(is_->AudioQueue, PcmPacket(1000, 0));
    Put(is_->AudioQueue, PcmPacket(1000, 10));

    for (int i = 0; i < 2; ++i) {
      TFrameSlot* slot = FrameQueuePeekReadable(is_->SampleQueue);
      ASSERT_NE(slot, nullptr);
      EXPECT_NEAR(slot->Pts, i * 0.01, 1e-9) << i;
      EXPECT_NEAR(slot->Duration, 0.01, 1e-9) << i;
      EXPECT_EQ(slot->Serial, 2) << i;
      ASSERT_EQ(slot->Frame->nb_samples, kSamples);
      EXPECT_EQ(slot->Frame->format, AV_SAMPLE_FMT_S16);
      EXPECT_EQ(reinterpret_cast<const int16_t*>(slot->Frame->data[0])[kSamples - 1],
                c.expectedSample);
      FrameQueueNext(is_->SampleQueue);
    }
    DecoderAbort(is_->AudioDecoding.Decoder, is_->SampleQueue);
    EXPECT_EQ(is_->AudioDecoding.Graph, nullptr) << "the thread frees its graph";
  }
}

TEST(FrameChannelLayoutTest, MaskCountsOnlyWhenItNamesTheFramesChannels) {
  struct Case {
    AVChannelLayout layout;
    int64_t mask;
  };
  const Case cases[] = {
      {AV_CHANNEL_LAYOUT_STEREO, AV_CH_LAYOUT_STEREO},
      {AV_CHANNEL_LAYOUT_5POINT1, AV_CH_LAYOUT_5POINT1},
      {{AV_CHANNEL_ORDER_NATIVE, 1, {AV_CH_LAYOUT_STEREO}, nullptr}, 0},  // mask of 2 on 1 channel
      {{AV_CHANNEL_ORDER_UNSPEC, 2, {0}, nullptr}, 0},
  };
  for (const Case& c : cases) {
    AVFrame frame{};
    frame.ch_layout = c.layout;
    EXPECT_EQ(FrameChannelMask(&frame), c.mask);
    EXPECT_EQ(FrameChannelCount(&frame), c.layout.nb_channels);
  }
}

}  // namespace
