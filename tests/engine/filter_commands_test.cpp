// Commands to the running video graph: a hue filter's brightness changes the
// pictures that follow without a rebuild, also while another thread filters;
// refusals and a missing graph are reported through LastErrorMessage.

#include "engine/filters/filter_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/filters/video_filters.h"
#include "filter_test_support.h"

namespace {

class FilterCommandsTest : public FilterGraphTest {
 protected:
  void SetUp() override {
    FilterGraphTest::SetUp();
    stream_ = std::make_unique<TTestVideoStream>();
    grey_ = MakePicture(16, 8, [](int, int) { return 100; });
  }
  void TearDown() override {
    FilterGraphTest::TearDown();
    grey_.reset();
    stream_.reset();
  }

  // Builds the video graph for grey pictures with `description` and makes
  // the video state current.
  void BuildGraph(const std::string& description) {
    is_->Streams.VideoStream = stream_->get();
    player_->SetAutoRotate(false);
    is_->VideoDecoding.Graph = NewVideoGraph();
    ASSERT_GE(ConfigureVideoFilters(*hosts_, is_->VideoDecoding.Graph, is_.get(), grey_.get(),
                                    description),
              0);
    EngineOf(*player_).SetCurrentVideoState(is_.get());
  }
  // Luma of the grey picture after the graph, -1 when nothing came out.
  int FilteredLuma() {
    FramePtr out =
        RunThrough(is_->VideoDecoding.InFilter, is_->VideoDecoding.OutFilter, grey_.get());
    return out ? out->data[0][0] : -1;
  }

  std::unique_ptr<TTestVideoStream> stream_;  // made once the libraries are loaded
  FramePtr grey_;
};

TEST_F(FilterCommandsTest, WithoutAGraphTheFilterIsNotAvailable) {
  // Nothing open; then a video state before its first picture.
  EXPECT_FALSE(player_->SendVideoFilterCommand("hue", "b", "1", 0));
  EXPECT_EQ(player_->LastErrorMessage(), "filter is not available");
  EngineOf(*player_).SetCurrentVideoState(is_.get());
  EngineOf(*player_).LogError("an earlier error", true);
  EXPECT_FALSE(player_->SendVideoFilterCommand("hue", "b", "1", 0));
  EXPECT_EQ(player_->LastErrorMessage(), "filter is not available");
}

TEST_F(FilterCommandsTest, HueBrightnessChangesTheFollowingPictures) {
  TFilterLogCapture log;
  BuildGraph("hue");
  AVFilterGraph* graph = is_->VideoDecoding.Graph;
  EXPECT_EQ(FilteredLuma(), 100);

  EXPECT_TRUE(player_->SendVideoFilterCommand("hue", "b", "2", 0));
  EXPECT_GT(FilteredLuma(), 140);
  EXPECT_EQ(is_->VideoDecoding.Graph, graph);
  // The filter answered nothing, so there is no reply line.
  EXPECT_FALSE(log.Contains(llInfo, "Command reply"));

  // Back to the description's brightness.
  EXPECT_TRUE(player_->SendVideoFilterCommand("hue", "b", "0", 0));
  EXPECT_EQ(FilteredLuma(), 100);
}

TEST_F(FilterCommandsTest, RejectedCommandIsLoggedAndRemembered) {
  TFilterLogCapture log;
  BuildGraph("hue");
  EXPECT_FALSE(player_->SendVideoFilterCommand("hue", "nosuchcommand", "1", 0));
  EXPECT_EQ(player_->LastErrorMessage().rfind("avfilter_graph_send_command() failed: ", 0), 0u)
      << player_->LastErrorMessage();
  EXPECT_TRUE(log.Contains(llInfo, "Command reply: ret:"));
  // A target no filter answers to.
  EXPECT_FALSE(player_->SendVideoFilterCommand("nosuchfilter", "b", "1", 0));
}

TEST_F(FilterCommandsTest, CommandWhileTheVideoThreadFilters) {
  BuildGraph("hue");
  std::atomic<bool> sent{false};
  int lumaAfterCommand = -1;
  // The decoder side: filters pictures under the graph lock until it has
  // filtered one that entered after the command returned.
  std::thread video([&] {
    for (;;) {
      const bool afterCommand = sent.load();
      int luma;
      {
        TLockGuard guard(is_->VideoDecoding.GraphLock);
        luma = FilteredLuma();
      }
      if (afterCommand) {
        lumaAfterCommand = luma;
        return;
      }
    }
  });
  EXPECT_TRUE(player_->SendVideoFilterCommand("hue", "b", "2", 0));
  sent.store(true);
  video.join();
  EXPECT_GT(lumaAfterCommand, 140);
}

}  // namespace
