// SDL event thread: takes SDL's events and routes them to the players; ends
// on SDL_QUIT or on an SDL_PeepEvents error, after which a new one can be
// started.

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/threads/sdl_event_thread.h"

#include <gtest/gtest.h>

#include "binding/sdl2_slots.h"
#include "engine_libraries.h"
#include "engine_test_player.h"

namespace {

class SDLEventThreadTest : public EngineLibrariesTest {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so a thread still running does not
  // carry over into the next test.
  void TearDown() override { ShutdownSDLEventThread(); }

  static bool WaitForCommand(TTestPlayer& player, SDL_Event& event) {
    return WaitWhileServing([&] { return EngineOf(player).Commands().PopEvent(event); }, 10000);
  }
  static bool WaitForThreadEnd() {
    return WaitWhileServing([] { return !SDLEventThreadRunning(); }, 10000);
  }
  static void Add(SDL_Event event) {
    ASSERT_EQ(slot::SDL_PeepEvents(&event, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 1);
  }
};

TEST_F(SDLEventThreadTest, RoutesWindowEventsAndEndsOnQuit) {
  ASSERT_EQ(slot::SDL_Init(SDL_INIT_EVENTS), 0) << slot::SDL_GetError();
  TTestPlayer a, b;
  a.SetSDLWindowId(5);
  b.SetSDLWindowId(6);
  EnsureSDLEventThread();
  EXPECT_TRUE(SDLEventThreadRunning());

  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_RESIZED;
  resized.window.windowID = 6;
  resized.window.data1 = 320;
  resized.window.data2 = 240;
  Add(resized);
  SDL_Event got;
  ASSERT_TRUE(WaitForCommand(b, got));
  EXPECT_EQ(got.type, SDL_WINDOWEVENT);
  EXPECT_EQ(got.window.data1, 320);
  EXPECT_EQ(got.window.data2, 240);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Add(quit);
  ASSERT_TRUE(WaitForThreadEnd());
  ASSERT_TRUE(EngineOf(a).Commands().PopEvent(got));
  EXPECT_EQ(got.type, kCloseRequestEvent);
  ASSERT_TRUE(EngineOf(b).Commands().PopEvent(got));
  EXPECT_EQ(got.type, kCloseRequestEvent);
  EXPECT_FALSE(EngineOf(a).Commands().PopEvent(got));

  EnsureSDLEventThread();  // a later start gets a new thread
  EXPECT_TRUE(SDLEventThreadRunning());
  ShutdownSDLEventThread();
  EXPECT_FALSE(SDLEventThreadRunning());
  slot::SDL_Quit();
}

TEST_F(SDLEventThreadTest, PeepErrorClosesEveryPlayerAndEndsTheThread) {
  if (slot::SDL_WasInit(SDL_INIT_EVENTS)) GTEST_SKIP() << "SDL events already initialised";
  TLogCapture log;
  TTestPlayer a;
  EnsureSDLEventThread();  // SDL's event queue is not up: the take fails
  ASSERT_TRUE(WaitForThreadEnd());
  SDL_Event got;
  ASSERT_TRUE(EngineOf(a).Commands().PopEvent(got));
  EXPECT_EQ(got.type, kCloseRequestEvent);
  EXPECT_TRUE(log.Contains(llInfo, "SDL_PeepEvents(): "));
}

}  // namespace
