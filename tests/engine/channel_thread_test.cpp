// Channel thread: the stream switch runs on its own thread while the caller
// waits; a main-thread caller keeps serving marshalled calls meanwhile.

#include "engine/open/channel_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine_test_player.h"

namespace {

std::atomic<bool> g_switchOnMain{true};
std::atomic<bool> g_marshalledOnMain{false};
std::atomic<int> g_index{0};
std::atomic<int> g_type{-1};

bool RecordingSwitch(TOpenHost*, TVideoState*, AVMediaType type, int index) {
  g_switchOnMain = IsMainThread();
  g_type = type;
  g_index = index;
  CallInMainThread([] { g_marshalledOnMain = IsMainThread(); });
  return true;
}

TEST(ChannelThreadTest, SwitchRunsOnItsThreadWhileTheMainThreadServes) {
  TTestPlayer player;
  RunChannelSwitch(EngineOf(player), nullptr, AVMEDIA_TYPE_AUDIO, 2, &RecordingSwitch);
  EXPECT_FALSE(g_switchOnMain);
  EXPECT_TRUE(g_marshalledOnMain);
  EXPECT_EQ(g_type, AVMEDIA_TYPE_AUDIO);
  EXPECT_EQ(g_index, 2);
}

}  // namespace
