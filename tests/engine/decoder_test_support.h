#pragma once
// Shared pieces of the decoder tests: a back end that records the pictures
// the video decoder queues, a video state with real queues and clocks (not
// current, so no position updates run), decoders on real codecs opened in
// the test, and packets made in the test.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/decode/decoder.h"
#include "engine/player/player_engine.h"
#include "engine/player/stage_hosts.h"
#include "tests/support/test_output_player.h"
#include "engine/read/packet_queue.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"
#include "engine_libraries.h"

// Back end without output: QueuePicture records what it was given; the test
// thread waits for and reads the records.
class TRecordingPlayer : public TTestOutputPlayer {
 public:
  struct TPicture {
    double Pts;
    double Duration;
    int Width;
    int Height;
    int Serial;
  };

  std::string ClassName() const override { return "TRecordingPlayer"; }
  int QueuePicture(TVideoState*, AVFrame* frame, double pts, double duration, int64_t,
                   int serial) override {
    std::lock_guard<std::mutex> guard(lock_);
    pictures_.push_back({pts, duration, frame->width, frame->height, serial});
    changed_.notify_all();
    return 0;
  }
  void DecodeSubtitles(TVideoState*) override {}
  void RefreshVideo(TVideoState*, double&) override {}
  void FileOpenScreenSize(TVideoState*, int&, int&) override {}
  void FinishFileOpen(TVideoState*, int, int, bool) override {}
  void SetShowMode(int32_t mode) override { StoreShowMode(mode); }
  TBitmap* GetCurrentFrame(int64_t& pts) override {
    pts = -1;
    return nullptr;
  }

  // Waits until `count` pictures were queued; false after a generous guard
  // time (the decoder is stuck).
  bool WaitForPictures(size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20),
                             [&] { return pictures_.size() >= count; });
  }
  std::vector<TPicture> Pictures() {
    std::lock_guard<std::mutex> guard(lock_);
    return pictures_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<TPicture> pictures_;  // guarded by lock_
};

struct FrameFree {
  void operator()(AVFrame* frame) const { slot::av_frame_free(&frame); }
};
using FrameHolder = std::unique_ptr<AVFrame, FrameFree>;

// A packet of `size` bytes, each `fill`, with the given timestamps.
inline AVPacket MakePacket(int size, uint8_t fill, int64_t pts, int64_t dts = AV_NOPTS_VALUE) {
  AVPacket packet{};
  EXPECT_EQ(slot::av_new_packet(&packet, size), 0);
  std::memset(packet.data, fill, size);
  packet.pts = pts;
  packet.dts = dts;
  return packet;
}

inline void Put(TPacketQueue& queue, AVPacket packet) { ASSERT_EQ(PacketQueuePut(queue, &packet), 0); }

// A player and a video state with its queues, the continue-read signal and
// clocks (external master); decoders opened by the test are stopped and
// freed at the end.
class DecoderTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    player_ = std::make_unique<TRecordingPlayer>();
    hosts_ = std::make_unique<TPlayerStageHosts>(*player_);
    NewVideoState(kSyncExternalClock);
  }
  void TearDown() override {
    FreeVideoState();
    hosts_.reset();
    player_.reset();
  }

  void NewVideoState(int syncType) {
    FreeVideoState();
    is_ = std::make_unique<TVideoState>();
    is_->Owner = player_.get();
    is_->Host = &EngineOf(*player_);
    ASSERT_EQ(CreateVideoStateQueues(*is_, &hosts_->Failures()), 0);
    is_->ContinueReadCond = slot::SDL_CreateCond();
    InitVideoStateClocks(*is_, static_cast<TSyncType>(syncType), 1.0);
  }

  void FreeVideoState() {
    if (!is_) return;
    DecoderAbort(is_->AudioDecoding.Decoder, is_->SampleQueue);
    DecoderAbort(is_->VideoDecoding.Decoder, is_->PictureQueue);
    DecoderAbort(is_->SubtitleDecoding.Decoder, is_->SubtitleFrameQueue);
    DecoderDestroy(is_->AudioDecoding.Decoder);
    DecoderDestroy(is_->VideoDecoding.Decoder);
    DecoderDestroy(is_->SubtitleDecoding.Decoder);
    is_.reset();
  }

  // Opens the decoder for `id` (configured by `configure` before the open)
  // into `decoder` on `queue`, and starts the queue (serial 1) without a
  // thread.
  void OpenDecoder(TDecoder& decoder, TPacketQueue& queue, AVCodecID id,
                   const std::function<void(AVCodecContext*)>& configure) {
    const AVCodec* codec = slot::avcodec_find_decoder(id);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* context = slot::avcodec_alloc_context3(codec);
    ASSERT_NE(context, nullptr);
    configure(context);
    ASSERT_EQ(slot::avcodec_open2(context, codec, nullptr), 0);
    DecoderInit(decoder, context, &queue, is_->ContinueReadCond);
    PacketQueueStart(queue);
  }

  // 16-bit mono PCM at 8000 Hz, packet time base 1/1000.
  void OpenPcmDecoder(TDecoder& decoder, TPacketQueue& queue) {
    OpenDecoder(decoder, queue, AV_CODEC_ID_PCM_S16LE, [](AVCodecContext* context) {
      context->sample_rate = 8000;
      context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
      context->pkt_timebase = {1, 1000};
    });
  }

  // 2 x 2 grey pictures of 4 bytes, packet time base 1/25.
  void OpenRawVideoDecoder() {
    OpenDecoder(is_->VideoDecoding.Decoder, is_->VideoQueue, AV_CODEC_ID_RAWVIDEO,
                [](AVCodecContext* context) {
                  context->width = 2;
                  context->height = 2;
                  context->pix_fmt = AV_PIX_FMT_GRAY8;
                  context->pkt_timebase = {1, 25};
                });
  }

  std::unique_ptr<TRecordingPlayer> player_;
  // The player as the stages see it.
  std::unique_ptr<TPlayerStageHosts> hosts_;
  std::unique_ptr<TVideoState> is_;
};
