#pragma once
// Shared pieces of the filter-graph tests: a back end that draws nothing, a
// video stream made in the test (time base, frame rate, optional display
// matrix), frames with known content, pushing frames through a built graph,
// and a capture of the logged lines.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "binding/av_filter_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "engine/player/player_engine.h"
#include "tests/support/test_output_player.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/player/stage_hosts.h"
#include "engine/open/video_state.h"
#include "engine_libraries.h"
#include "logging/log_output.h"
#include "logging/logger.h"

// Back end without output; the filter code only reads the player's settings
// and logs through it.
class TFilterTestPlayer : public TTestOutputPlayer {
 public:
  std::string ClassName() const override { return "TFilterTestPlayer"; }
  int QueuePicture(TVideoState*, AVFrame*, double, double, int64_t, int) override { return 0; }
  void DecodeSubtitles(TVideoState*) override {}
  void RefreshVideo(TVideoState*, double&) override {}
  void FileOpenScreenSize(TVideoState*, int&, int&) override {}
  void FinishFileOpen(TVideoState*, int, int, bool) override {}
  void SetShowMode(int32_t mode) override { StoreShowMode(mode); }
  TBitmap* GetCurrentFrame(int64_t& pts) override {
    pts = -1;
    return nullptr;
  }
};

struct FrameDeleter {
  void operator()(AVFrame* frame) const { slot::av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A format context holding one video stream: time base 1/25, frame rate
// 25/1; with a display matrix when `clockwiseDegrees` is not 0.
class TTestVideoStream {
 public:
  explicit TTestVideoStream(double clockwiseDegrees = 0) {
    ctx_ = slot::avformat_alloc_context();
    stream_ = slot::avformat_new_stream(ctx_, nullptr);
    stream_->time_base = {1, 25};
    stream_->r_frame_rate = {25, 1};
    stream_->avg_frame_rate = {25, 1};
    stream_->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    if (clockwiseDegrees != 0) {
      auto* matrix = reinterpret_cast<int32_t*>(
          slot::av_stream_new_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
      slot::av_display_rotation_set(matrix, clockwiseDegrees);
    }
  }
  ~TTestVideoStream() { slot::avformat_free_context(ctx_); }
  TTestVideoStream(const TTestVideoStream&) = delete;
  TTestVideoStream& operator=(const TTestVideoStream&) = delete;

  AVStream* get() const { return stream_; }

 private:
  AVFormatContext* ctx_ = nullptr;
  AVStream* stream_ = nullptr;
};

// A new graph that filters on the calling thread. libavfilter's slice
// threads hand work back through atomics that ThreadSanitizer cannot see
// (the library is not instrumented); filtering on one thread keeps every
// report about our own code.
inline AVFilterGraph* NewVideoGraph() {
  AVFilterGraph* graph = slot::avfilter_graph_alloc();
  graph->nb_threads = 1;
  return graph;
}

using LumaPlane = std::vector<std::vector<int>>;  // [row][column]

// A YUV420P picture whose luma is `luma(row, column)`, grey chroma.
template <class LumaFn>
FramePtr MakePicture(int width, int height, LumaFn luma) {
  FramePtr frame(slot::av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  EXPECT_EQ(slot::av_frame_get_buffer(frame.get(), 0), 0);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) frame->data[0][r * frame->linesize[0] + c] = luma(r, c);
  for (int plane = 1; plane < 3; ++plane)
    for (int r = 0; r < (height + 1) / 2; ++r)
      for (int c = 0; c < (width + 1) / 2; ++c) frame->data[plane][r * frame->linesize[plane] + c] = 128;
  return frame;
}

// Every pixel different: luma = row * width + column (width * height <= 256).
inline FramePtr MakeNumberedPicture(int width, int height) {
  return MakePicture(width, height, [width](int r, int c) { return r * width + c; });
}

inline LumaPlane LumaOf(const AVFrame* frame) {
  LumaPlane plane(frame->height, std::vector<int>(frame->width));
  for (int r = 0; r < frame->height; ++r)
    for (int c = 0; c < frame->width; ++c) plane[r][c] = frame->data[0][r * frame->linesize[0] + c];
  return plane;
}

// Pushes `frame` (kept) into `source` and pulls one frame from `sink`; nil
// when the graph gave nothing.
inline FramePtr RunThrough(AVFilterContext* source, AVFilterContext* sink, AVFrame* frame) {
  EXPECT_GE(slot::av_buffersrc_add_frame_flags(source, frame, AV_BUFFERSRC_FLAG_KEEP_REF), 0);
  FramePtr out(slot::av_frame_alloc());
  if (slot::av_buffersink_get_frame_flags(sink, out.get(), 0) < 0) return nullptr;
  return out;
}

// Collects the lines logged while it exists; they are delivered on the
// logging thread itself.
class TFilterLogCapture {
 public:
  TFilterLogCapture() : logger_(std::make_unique<TFFLogger>()) {
    logger_->SetTriggerEventInMainThread(false);
    SetSyncLogOutput(true);
    logger_->OnLog = [this](const TFFBaseComponent*, int, TLogLevel level, const std::string& line) {
      std::lock_guard<std::mutex> guard(lock_);
      lines_.emplace_back(level, line);
    };
  }
  ~TFilterLogCapture() {
    SetSyncLogOutput(false);
    logger_.reset();
  }
  bool Contains(TLogLevel level, const std::string& text) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [lineLevel, line] : lines_)
      if (lineLevel == level && line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<TLogLevel, std::string>> lines_;  // guarded by lock_
  std::unique_ptr<TFFLogger> logger_;
};

// Loads the libraries, then makes a player and a video state (not current);
// frees the video state's graphs at the end.
class FilterGraphTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    player_ = std::make_unique<TFilterTestPlayer>();
    hosts_ = std::make_unique<TPlayerStageHosts>(*player_);
    is_ = std::make_unique<TVideoState>();
    is_->Owner = player_.get();
    is_->Host = &EngineOf(*player_);
  }
  void TearDown() override {
    if (player_) EngineOf(*player_).SetCurrentVideoState(nullptr);
    if (is_) {
      slot::avfilter_graph_free(&is_->VideoDecoding.Graph);
      slot::avfilter_graph_free(&is_->AudioDecoding.Graph);
    }
    is_.reset();
    hosts_.reset();
    player_.reset();
  }

  std::unique_ptr<TFilterTestPlayer> player_;
  // The player as the stages see it.
  std::unique_ptr<TPlayerStageHosts> hosts_;
  std::unique_ptr<TVideoState> is_;
};
