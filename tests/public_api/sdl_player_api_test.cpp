// sdl_player.h alone: the SDL player's properties, a refused open, its
// media information, and the main-thread queue an application serves.

#include "mediasuite/sdl_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Needs no window and no media file: the first test reads properties back and checks what a player
// reports after a refused open, the second has the test thread serve a call queued by a worker.
TEST(SdlPlayerApi, PropertiesAndARefusedOpen) {
  TRIZovedi player;
  EXPECT_EQ(player.ClassName(), "TRIZovedi");
  EXPECT_EQ(player.PlayState(), psStop);
  player.SetSyncType(kSyncExternalClock);
  EXPECT_EQ(player.SyncType(), kSyncExternalClock);
  player.SetPlaybackSpeed(1.5);
  EXPECT_DOUBLE_EQ(player.PlaybackSpeed(), 1.5);
  player.SetEndAction(eaPause);
  EXPECT_EQ(player.EndAction(), eaPause);
  // Out of range on purpose: 300 reads back as kMaxAudioVolume, so the setter clamps instead of
  // storing the value.
  player.SetAudioVolume(300);
  EXPECT_EQ(player.AudioVolume(), kMaxAudioVolume);
  player.SetWindowTitle("title");
  EXPECT_EQ(player.WindowTitle(), "title");
  player.SetHookWindowProc(false);
  EXPECT_FALSE(player.HookWindowProc());
  player.OnState = [](TFFBasePlayer*, TPlayState) {};
  player.OnPosition = [](TFFBasePlayer*, int64_t) {};
  player.OnVideoRender = [](TFFBasePlayer*) {};
  EXPECT_TRUE(player.OnState.Assigned());

  // No libraries loaded: the open is refused with a reason.
  EXPECT_FALSE(player.Open("/no/such/file.mp4", 0, false));
  EXPECT_FALSE(player.LastErrorMessage().empty());
  EXPECT_EQ(player.MediaInfo().StreamCount(), -1);  // complete type
  EXPECT_EQ(player.PlaybackStats().PicturesShown, 0);
  EXPECT_EQ(player.VideoStreamIndex(), -1);
  player.Stop(true);
}

TEST(SdlPlayerApi, MainThreadCallsAreServedWhileWaiting) {
  InitMainThread();
  ASSERT_TRUE(IsMainThread());
  EXPECT_TRUE(MainThreadCallsEnabled());
  std::atomic<int> wakeUps{0};
  SetMainThreadWakeUpHook([&] { ++wakeUps; });
  SetPumpMessagesHook([] {});
  std::atomic<bool> ran{false};
  std::atomic<bool> onMain{false};
  std::thread worker([&] {
    // Flags are set in order: ran turns true only after CallInMainThread has returned.
    CallInMainThread([&] { onMain = IsMainThread(); });
    ran = true;
  });
  // Serve before joining: the worker's call has to run on this thread, which join() would block.
  EXPECT_TRUE(WaitWhileServing([&] { return ran.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(onMain);
  EXPECT_GE(wakeUps, 1);
  EXPECT_EQ(PendingMainThreadCalls(), 0);
  PumpMessages();
  // With the queue already drained there is nothing to run, hence false.
  EXPECT_FALSE(ServeMainThreadCalls());
  // The hook captures the local wakeUps by reference, so it must be removed before this scope
  // ends.
  SetMainThreadWakeUpHook(nullptr);
  SetPumpMessagesHook(nullptr);
}
