// The video stream component on a generated 25 fps clip (64 x 48 motion
// JPEG): the decoder thread queues every picture in order with its pts and a
// duration from the frame rate, with and without the filter graph; a new
// filter description rebuilds the graph at the next picture; LowRes is capped
// at what the decoder supports; a forced decoder that does not exist leaves
// the stream closed.

#include <gtest/gtest.h>

#include <vector>

#include "../ffhelpers/media_test_support.h"
#include "binding/av_format_slots.h"
#include "decoder_test_support.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_test_player.h"

namespace {

// Must match the -frames:v 6 in the clip's ffmpeg command.
constexpr int kPictures = 6;

std::string MotionJpegClip() {
  return MakeMedia("decoder_mjpeg_yuvj420p_64x48_25fps.avi",
                   "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 6 -pix_fmt yuvj420p -c:v mjpeg");
}

class VideoDecoderThreadTest : public DecoderTest {
 protected:
  void SetUp() override {
    DecoderTest::SetUp();
    const std::string path = MotionJpegClip();
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    input_ = std::make_unique<TestInput>(path);
    ASSERT_NE(input_->get(), nullptr);
    is_->Read.FormatContext = input_->get();
    const AVStream* stream = input_->StreamOf(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(stream, nullptr);
    index_ = stream->index;
  }
  void TearDown() override {
    if (is_ && is_->Streams.VideoStreamIndex >= 0)
      ::CloseStreamComponent(EngineOf(*player_), is_.get(), index_);
    DecoderTest::TearDown();
    input_.reset();
  }

  // Puts the next `count` video packets of the clip into the video queue.
  void Feed(int count) {
    // Reading goes on from where the last call stopped, so Feed(2) and then Feed(4) deliver all
    // six pictures once. At the end of the file it stops quietly with fewer, and the caller's wait
    // for pictures then fails.
    AVPacket packet{};
    while (count > 0 && slot::av_read_frame(input_->get(), &packet) >= 0) {
      if (packet.stream_index != index_) {
        slot::av_packet_unref(&packet);
        continue;
      }
      ASSERT_EQ(PacketQueuePut(is_->VideoQueue, &packet), 0);
      --count;
    }
  }

  std::unique_ptr<TestInput> input_;
  int index_ = -1;
};

TEST_F(VideoDecoderThreadTest, QueuesEveryPictureWithPtsAndFrameDuration) {
  for (bool disableFilter : {true, false}) {
    SCOPED_TRACE(disableFilter ? "without filters" : "through the filter graph");
    FreeVideoState();
    player_ = std::make_unique<TRecordingPlayer>();
    NewVideoState(kSyncExternalClock);
    is_->Read.FormatContext = input_->get();
    ASSERT_GE(slot::av_seek_frame(input_->get(), -1, 0, AVSEEK_FLAG_BACKWARD), 0);
    player_->SetDisableVideoFilter(disableFilter);

    ASSERT_EQ(::OpenStreamComponent(EngineOf(*player_), is_.get(), index_), 0);
    EXPECT_EQ(is_->Streams.VideoStreamIndex, index_);
    EXPECT_TRUE(is_->Read.QueueAttachmentsRequest);
    Feed(kPictures);
    ASSERT_TRUE(player_->WaitForPictures(kPictures));
    ::CloseStreamComponent(EngineOf(*player_), is_.get(), index_);
    EXPECT_EQ(is_->Streams.VideoStreamIndex, -1);
    EXPECT_EQ(is_->Streams.VideoStream, nullptr);
    EXPECT_EQ(is_->VideoDecoding.Graph, nullptr);

    const auto pictures = player_->Pictures();
    ASSERT_EQ(pictures.size(), size_t{kPictures});
    for (int i = 0; i < kPictures; ++i) {
      EXPECT_NEAR(pictures[i].Pts, i * 0.04, 1e-9) << i;
      EXPECT_NEAR(pictures[i].Duration, 0.04, 1e-9) << i;
      EXPECT_EQ(pictures[i].Width, 64);
      EXPECT_EQ(pictures[i].Height, 48);
      EXPECT_EQ(pictures[i].Serial, 1);
    }
  }
}

TEST_F(VideoDecoderThreadTest, NewFilterDescriptionRebuildsTheGraphAtTheNextPicture) {
  TLogCapture log;
  ASSERT_EQ(::OpenStreamComponent(EngineOf(*player_), is_.get(), index_), 0);
  Feed(2);
  ASSERT_TRUE(player_->WaitForPictures(2));
  EXPECT_FALSE(log.Contains(llInfo, "Video frame changed"));

  player_->SetVideoFilters("scale=32:24");
  Feed(kPictures - 2);
  ASSERT_TRUE(player_->WaitForPictures(kPictures));
  const auto pictures = player_->Pictures();
  for (int i = 0; i < kPictures; ++i) {
    EXPECT_EQ(pictures[i].Width, i < 2 ? 64 : 32) << i;
    EXPECT_EQ(pictures[i].Height, i < 2 ? 48 : 24) << i;
    EXPECT_NEAR(pictures[i].Pts, i * 0.04, 1e-9) << i;
  }
  EXPECT_TRUE(log.Contains(llInfo, "Video frame changed from size:64x48 format:yuvj420p serial:1 "
                                   "to size:64x48 format:yuvj420p serial:1"));
}

TEST_F(VideoDecoderThreadTest, LowResIsCappedAtTheDecodersMaximum) {
  TLogCapture log;
  player_->SetLowRes(8);
  ASSERT_EQ(::OpenStreamComponent(EngineOf(*player_), is_.get(), index_), 0);
  EXPECT_TRUE(log.Contains(llWarning, "The maximum value for lowres supported by the decoder is 3"));
  EXPECT_EQ(is_->VideoDecoding.Decoder.CodecContext->lowres, 3);
  Feed(1);
  ASSERT_TRUE(player_->WaitForPictures(1));
  EXPECT_EQ(player_->Pictures()[0].Width, 8);  // 64 >> 3
  EXPECT_EQ(player_->Pictures()[0].Height, 6);
}

TEST_F(VideoDecoderThreadTest, MissingForcedDecoderLeavesTheStreamClosed) {
  TLogCapture log;
  player_->SetVideoCodec("no_such_decoder");
  EXPECT_EQ(::OpenStreamComponent(EngineOf(*player_), is_.get(), index_), AVERROR(EINVAL));
  EXPECT_TRUE(log.Contains(llError, "No codec could be found with name \"no_such_decoder\""));
  EXPECT_EQ(player_->LastErrorMessage(), "");
  EXPECT_EQ(is_->Streams.VideoStreamIndex, -1);
  EXPECT_EQ(is_->Streams.LastVideoStreamIndex, index_);
  EXPECT_EQ(::OpenStreamComponent(EngineOf(*player_), is_.get(), 99), -1);
}

}  // namespace
