#pragma once
// Test support for the engine's threads: a minimal output back end on top of
// TFFBasePlayer that counts what the engine asks of it, a video state with
// real queues, and a log capture.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/threads/event_queue.h"
#include "engine/player/player_engine.h"
#include "tests/support/test_output_player.h"
#include "engine/read/packet_queue.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/player/stage_hosts.h"
#include "engine/open/video_state.h"
#include "logging/log_output.h"
#include "logging/logger.h"
#include "tests/support/log_capture.h"
#include "platform/main_thread.h"

// Back end that draws nothing. Counters are written by the play thread and
// read by the test. Hooks (set before playback starts) let a test act inside
// an operation.
class TTestPlayer : public TTestOutputPlayer {
 public:
  ~TTestPlayer() override { StopPlayback(); }

  std::string ClassName() const override { return "TTestPlayer"; }

  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override {
    return QueuePictureSteps(is, frame, pts, duration, pos, serial, [&](TFrameSlot& slot) {
      uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
      const int lines[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
      FireFrameHook(planes, lines, static_cast<AVPixelFormat>(frame->format), slot.Width,
                    slot.Height, pts);
      queued_before_push.store(FrameQueueRemaining(is->PictureQueue));
    });
  }
  void DecodeSubtitles(TVideoState* is) override { DecodeSubtitleLoop(is, nullptr); }
  void RefreshVideo(TVideoState* is, double& remainingTime) override {
    refreshes.fetch_add(1);
    if (on_refresh) on_refresh(is, remainingTime);
    is->Control.ForceRefresh.store(false);
  }
  void AllocatePicture(TVideoState*) override {
    allocations.fetch_add(1);
    RecordCommand("allocate");
  }
  void FileOpenScreenSize(TVideoState*, int&, int&) override {}
  void FinishFileOpen(TVideoState*, int, int, bool) override {}
  void SetShowMode(int32_t mode) override {
    StoreShowMode(mode);
    TVideoState* is = CurrentVideoState();
    if (!is) return;
    if (mode == smDefault) mode = is->Streams.VideoStreamIndex >= 0 ? smVideo : smWaves;
    if (mode != is->Display.ShowMode) is->Display.ShowMode.store(static_cast<TShowMode>(mode));
  }
  TBitmap* GetCurrentFrame(int64_t& pts) override {
    pts = -1;
    return nullptr;
  }
  void CloseDisplay() override {
    close_displays.fetch_add(1);
    RecordCommand("close");
  }

  // A video state with real queues, its video and subtitle packet queues
  // started, made current.
  TVideoState* OpenVideoState() {
    auto* is = new TVideoState;
    is->Owner = this;
    is->Host = &EngineOf(*this);
    TPlayerStageHosts hosts(*this);
    EXPECT_EQ(CreateVideoStateQueues(*is, &hosts.Failures()), 0);
    PacketQueueStart(is->VideoQueue);
    PacketQueueStart(is->SubtitleQueue);
    EngineOf(*this).SetCurrentVideoState(is);
    return is;
  }

  // Posts a close request and waits (serving main-thread calls) until the
  // play thread has ended.
  void StopPlayback() {
    if (TVideoState* is = CurrentVideoState())
      Commands().PushEvent(MakeUserCommand(kCloseRequestEvent, is));
    WaitWhileServing(PlayThreadDone());
  }

  std::vector<std::string> SeenCommands() {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_seen_;
  }

  std::atomic<int> refreshes{0};
  std::atomic<int> allocations{0};
  std::atomic<int> close_displays{0};
  std::atomic<int> queued_before_push{-1};
  std::function<void(TVideoState*, double&)> on_refresh;  // play thread

 private:
  void RecordCommand(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    commands_seen_.push_back(name);
  }
  std::mutex lock_;
  std::vector<std::string> commands_seen_;  // guarded by lock_
};
