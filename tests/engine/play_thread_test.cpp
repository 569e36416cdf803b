// Play thread: the display refresh runs while playing and only when forced
// while paused, commands are served in order, close requests and lost video
// states end the loop with psStop, and an exception in the loop is logged
// and closes the media.

#include "engine/threads/play_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_libraries.h"
#include "engine_test_player.h"

namespace {

class PlayThreadTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    is_ = player_.OpenVideoState();
  }

  bool WaitUntil(const std::function<bool()>& done) { return WaitWhileServing(done, 10000); }
  bool WaitForRefreshes(int n) { return WaitUntil([&] { return player_.refreshes >= n; }); }
  bool WaitForEnd() {
    return WaitWhileServing(EngineOf(player_).PlayThreadDone(), 10000) == TWaitResult::wrSignaled;
  }
  // Several idle rounds of the loop (10 ms each) without asserting on speed.
  static void LetTheLoopIdle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

  TTestPlayer player_;
  TVideoState* is_ = nullptr;
};

TEST_F(PlayThreadTest, RefreshesWhilePlayingAndServesCommandsInOrder) {
  EngineOf(player_).Workers().StartPlayThread();
  EXPECT_TRUE(EngineOf(player_).LoopStarted());
  EXPECT_FALSE(EngineOf(player_).PlayThreadDone().IsSet());
  ASSERT_TRUE(WaitForRefreshes(5));

  EngineOf(player_).Commands().PushEvent(MakeUserCommand(kAllocatePictureEvent, is_));
  EngineOf(player_).Commands().PushEvent(MakeUserCommand(kRedisplayEvent, is_));
  EngineOf(player_).Commands().PushEvent(MakeUserCommand(kAllocatePictureEvent, is_));
  EngineOf(player_).Commands().PushEvent(MakeUserCommand(SDL_FIRSTEVENT + 1, is_));  // ignored
  EngineOf(player_).Commands().PushEvent(MakeUserCommand(kCloseRequestEvent, is_));
  ASSERT_TRUE(WaitForEnd());

  EXPECT_EQ(player_.SeenCommands(), (std::vector<std::string>{"allocate", "allocate", "close"}));
  EXPECT_EQ(EngineOf(player_).CurrentVideoState(), nullptr);
  EXPECT_EQ(player_.PlayState(), psStop);
}

struct RefreshCase {
  const char* name;
  bool paused, forceRefresh;
  int openPausedFrames;
  TPausedSeek pausedSeek;
  bool refreshes;
};

TEST_F(PlayThreadTest, RefreshRunsOnlyWhenPlayingForcedOrAPausedPictureIsPending) {
  const RefreshCase cases[] = {
      {"playing", false, false, 0, TPausedSeek::kNone, true},
      {"paused", true, false, 0, TPausedSeek::kNone, false},
      {"paused, forced", true, true, 0, TPausedSeek::kNone, true},
      {"paused, opened paused", true, false, 1, TPausedSeek::kNone, true},
      {"paused, seek while paused", true, false, 0, TPausedSeek::kFirstPictureDecoded, true},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestPlayer player;
    TVideoState* is = player.OpenVideoState();
    is->Control.Paused = c.paused;
    is->Control.ForceRefresh = c.forceRefresh;
    is->Control.OpenPausedFrames = c.openPausedFrames;
    is->Seek.WhilePaused = c.pausedSeek;
    EngineOf(player).Workers().StartPlayThread();
    if (c.refreshes) {
      EXPECT_TRUE(WaitUntil([&] { return player.refreshes >= 1; }));
    } else {
      LetTheLoopIdle();
      EXPECT_EQ(player.refreshes, 0);
    }
    player.StopPlayback();
  }
}

TEST_F(PlayThreadTest, PausedLoopRefreshesOnceForEachExposeOrResize) {
  is_->Control.Paused = true;
  EngineOf(player_).Workers().StartPlayThread();
  LetTheLoopIdle();
  EXPECT_EQ(player_.refreshes, 0);

  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  EngineOf(player_).Commands().PushEvent(exposed);
  ASSERT_TRUE(WaitForRefreshes(1));
  LetTheLoopIdle();
  EXPECT_EQ(player_.refreshes, 1);

  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_RESIZED;
  resized.window.data1 = 800;
  resized.window.data2 = 600;
  EngineOf(player_).Commands().PushEvent(resized);
  ASSERT_TRUE(WaitForRefreshes(2));
  EXPECT_EQ(player_.ScreenWidth(), 800);
  EXPECT_EQ(player_.ScreenHeight(), 600);
  EXPECT_EQ(is_->Display.Width, 800);
  EXPECT_EQ(is_->Display.Height, 600);
  LetTheLoopIdle();
  EXPECT_EQ(player_.refreshes, 2);
}

TEST_F(PlayThreadTest, ExceptionInTheLoopIsLoggedAndClosesTheMedia) {
  TLogCapture log;
  player_.on_refresh = [](TVideoState*, double&) { throw std::runtime_error("refresh boom"); };
  player_.OnState = [](TFFBasePlayer*, TPlayState) {};  // states go to the queue
  EngineOf(player_).Workers().StartPlayThread();
  ASSERT_TRUE(WaitForEnd());

  EXPECT_TRUE(log.Contains(llFatal, "PlayThread Exception: refresh boom"));
  EXPECT_EQ(player_.close_displays, 1);
  EXPECT_EQ(EngineOf(player_).CurrentVideoState(), nullptr);
  EXPECT_EQ(player_.PlayState(), psStop);
  // psStop went into the notification queue (no notification thread runs).
  TPlayerNotification last{}, n{};
  while ((n = EngineOf(player_).TakeNotification()).Kind != nkNone) last = n;
  EXPECT_EQ(last.Kind, nkState);
  EXPECT_EQ(last.Value, psStop);
}

TEST_F(PlayThreadTest, MediaClosedFromTheStoppingThreadEndsTheLoop) {
  EngineOf(player_).Workers().StartPlayThread();
  ASSERT_TRUE(WaitForRefreshes(1));
  // What a stop wait does when the play thread does not react: take the play
  // lock with a short time-out and close the media itself.
  while (!EngineOf(player_).LockPlayer(10)) {
  }
  EngineOf(player_).CloseMedia();
  EngineOf(player_).UnlockPlayer();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(player_.close_displays, 1);  // the loop did not close again
  EXPECT_EQ(player_.PlayState(), psStop);
}

}  // namespace
