// The engine's side of the output back-end interface: the QueuePicture
// steps (even size, slot fields, hooks before the push, reference moved,
// picture counted, -1 on abort), the DecodeSubtitles loop, and
// CycleShowMode.

#include <gtest/gtest.h>

#include <stdexcept>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_libraries.h"
#include "engine_test_player.h"

namespace {

// Runs the player's output steps directly on the test thread against an opened video state and
// inspects the picture and subtitle queues afterwards. Each test starts with a newly allocated
// frame, which QueuePicture empties on success and leaves alone on failure. Decoding is replaced
// by a scripted step, so no media is decoded.
class OutputBackendTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    is_ = player_.OpenVideoState();
    frame_ = slot::av_frame_alloc();
    // Both dimensions are odd so that rounding down to even shows: 1281x721 must come out as
    // 1280x720.
    frame_->width = 1281;
    frame_->height = 721;
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->sample_aspect_ratio = AVRational{4, 3};
    // The buffer is sized from the width, height and format, so these must be set first.
    ASSERT_EQ(slot::av_frame_get_buffer(frame_, 0), 0);
  }
  // Also right after a successful QueuePicture: the moved-from frame has no buffers left, but its
  // structure still has to be freed.
  void TearDown() override { slot::av_frame_free(&frame_); }

  TTestPlayer player_;
  TVideoState* is_ = nullptr;
  AVFrame* frame_ = nullptr;
};

TEST_F(OutputBackendTest, QueuePictureFillsAnEvenSizedSlotAfterTheHooks) {
  is_->Read.MediaStartTime = 500000;
  player_.SetFrameHook(true);
  int hookWidth = 0, hookHeight = 0, queuedAtHook = -1;
  int64_t hookPts = 0;
  player_.OnFrameHook = [&](TFFBasePlayer*, AVPicture* picture, int, int width, int height,
                            int64_t pts) {
    EXPECT_EQ(picture->data[0], frame_->data[0]);
    hookWidth = width;
    hookHeight = height;
    hookPts = pts;
    queuedAtHook = FrameQueueRemaining(is_->PictureQueue);
  };
  uint8_t* const planes = frame_->data[0];

  ASSERT_EQ(player_.QueuePicture(is_, frame_, 1.5, 0.04, 1234, 7), 0);

  TFrameSlot* slot = FrameQueuePeekReadable(is_->PictureQueue);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Width, 1280);
  EXPECT_EQ(slot->Height, 720);
  EXPECT_EQ(slot->SampleAspectRatio.num, 4);
  EXPECT_EQ(slot->SampleAspectRatio.den, 3);
  EXPECT_DOUBLE_EQ(slot->Pts, 1.5);
  EXPECT_DOUBLE_EQ(slot->Duration, 0.04);
  EXPECT_EQ(slot->Pos, 1234);
  EXPECT_EQ(slot->Serial, 7);
  EXPECT_EQ(slot->Frame->data[0], planes);  // the reference moved into the slot
  EXPECT_EQ(frame_->data[0], nullptr);
  EXPECT_EQ(is_->Seek.PicturesShown, 1);

  EXPECT_EQ(hookWidth, 1280);
  EXPECT_EQ(hookHeight, 720);
  EXPECT_EQ(hookPts, 1000000);  // 1.5 s minus the media start
  EXPECT_EQ(queuedAtHook, 0);   // the hook ran before the push
}

TEST_F(OutputBackendTest, QueuePictureSurvivesAThrowingFrameHook) {
  TLogCapture log;
  player_.SetFrameHook(true);
  player_.OnFrameHook = [](TFFBasePlayer*, AVPicture*, int, int, int, int64_t) {
    throw std::runtime_error("hook boom");
  };
  EXPECT_EQ(player_.QueuePicture(is_, frame_, 0.0, 0.0, -1, 1), 0);
  EXPECT_EQ(FrameQueueRemaining(is_->PictureQueue), 1);
  EXPECT_TRUE(log.Contains(llError, "Error occurs OnFrameHook: hook boom"));
}

TEST_F(OutputBackendTest, QueuePictureOnAnAbortedQueueReturnsMinusOne) {
  PacketQueueAbort(is_->VideoQueue);
  EXPECT_EQ(player_.QueuePicture(is_, frame_, 0.0, 0.0, -1, 1), -1);
  EXPECT_EQ(is_->Seek.PicturesShown, 0);
  EXPECT_NE(frame_->data[0], nullptr);  // the caller still owns its frame
}

TEST_F(OutputBackendTest, DecodeSubtitlesQueuesBitmapSubtitlesAndFreesOthers) {
  AVCodecContext* context = slot::avcodec_alloc_context3(nullptr);
  context->width = 720;
  context->height = 576;
  is_->SubtitleDecoding.Decoder.CodecContext = context;
  is_->SubtitleDecoding.Decoder.PacketSerial = 3;

  int call = 0;
  EngineOf(player_).SubtitleDecodeStep = [&](TVideoState*, AVSubtitle* sub) -> int {
    switch (call++) {
      case 0:  // bitmap subtitle
        sub->format = 0;
        sub->pts = 2500000;
        return 1;
      case 1: {  // text subtitle with one rectangle: freed, not queued
        sub->format = 1;
        sub->num_rects = 1;
        sub->rects = static_cast<AVSubtitleRect**>(slot::av_mallocz(sizeof(AVSubtitleRect*)));
        sub->rects[0] = static_cast<AVSubtitleRect*>(slot::av_mallocz(sizeof(AVSubtitleRect)));
        return 1;
      }
      case 2:  // nothing decoded
        return 0;
      case 3:  // bitmap subtitle without a time
        sub->format = 0;
        sub->pts = AV_NOPTS_VALUE;
        return 1;
      default:
        return -1;
    }
  };
  player_.DecodeSubtitles(is_);

  ASSERT_EQ(FrameQueueRemaining(is_->SubtitleFrameQueue), 2);
  const double expectedPts[] = {2.5, 0.0};
  for (double pts : expectedPts) {
    TFrameSlot* slot = FrameQueuePeekReadable(is_->SubtitleFrameQueue);
    ASSERT_NE(slot, nullptr);
    EXPECT_DOUBLE_EQ(slot->Pts, pts);
    EXPECT_EQ(slot->Serial, 3);
    EXPECT_EQ(slot->Width, 720);
    EXPECT_EQ(slot->Height, 576);
    EXPECT_EQ(slot->Uploaded, 0);
    FrameQueueNext(is_->SubtitleFrameQueue);
  }
  is_->SubtitleDecoding.Decoder.CodecContext = nullptr;
  slot::avcodec_free_context(&context);
}

TEST_F(OutputBackendTest, CycleShowModeGoesRoundFromOneToFour) {
  const int cases[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  for (const auto& c : cases) {
    is_->Display.ShowMode = static_cast<TShowMode>(c[0]);
    player_.CycleShowMode();
    EXPECT_EQ(is_->Display.ShowMode, c[1]) << "from " << c[0];
    EXPECT_EQ(player_.ShowMode(), c[1]);
  }
}

TEST_F(OutputBackendTest, CycleShowModeWithoutMediaDoesNothing) {
  EngineOf(player_).SetCurrentVideoState(nullptr);
  player_.CycleShowMode();
  EXPECT_EQ(player_.ShowMode(), smDefault);
  EngineOf(player_).SetCurrentVideoState(is_);
}

}  // namespace
