// Player registry: window events reach only the player owning the window,
// SDL_QUIT becomes a close request for every player, and players leave the
// registry with their destruction.

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/player/player_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine_test_player.h"

namespace {

// Both fields decide the routing. In the cases below, window 7 turns an expose into a command for
// its owner, while a move of the same window yields none.
SDL_Event WindowEvent(uint32_t windowId, uint8_t sub) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = sub;
  return event;
}

struct DispatchCase {
  const char* name;
  SDL_Event event;
  bool a, b, noWindow;  // which players receive a command
};

TEST(PlayerRegistryTest, RoutesWindowEventsToTheirOwnerAndQuitToEveryone) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  const DispatchCase cases[] = {
      {"resize of b's window", WindowEvent(9, SDL_WINDOWEVENT_RESIZED), false, true, false},
      {"expose of a's window", WindowEvent(7, SDL_WINDOWEVENT_EXPOSED), true, false, false},
      {"move of a's window", WindowEvent(7, SDL_WINDOWEVENT_MOVED), false, false, false},
      {"unknown window", WindowEvent(3, SDL_WINDOWEVENT_RESIZED), false, false, false},
      {"window 0", WindowEvent(0, SDL_WINDOWEVENT_EXPOSED), false, false, false},
      {"quit", quit, true, true, true},
      {"key", key, false, false, false},
  };
  TTestPlayer a, b, noWindow;
  a.SetSDLWindowId(7);
  b.SetSDLWindowId(9);
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchSDLEvent(c.event);
    SDL_Event got;
    const bool aGot = EngineOf(a).Commands().PopEvent(got);
    if (aGot && c.event.type == SDL_QUIT) {
      EXPECT_EQ(got.type, kCloseRequestEvent);
    }
    if (aGot && c.event.type == SDL_WINDOWEVENT) {
      EXPECT_EQ(got.window.event, c.event.window.event);
    }
    EXPECT_EQ(aGot, c.a);
    EXPECT_EQ(EngineOf(b).Commands().PopEvent(got), c.b);
    EXPECT_EQ(EngineOf(noWindow).Commands().PopEvent(got), c.noWindow);
  }
}

TEST(PlayerRegistryTest, PlayerLeavesTheRegistryWhenDestroyed) {
  auto player = std::make_unique<TTestPlayer>();
  // Kept only as a key for the lookup after reset(). It dangles from then on and must not be
  // dereferenced.
  const TFFBasePlayer* address = player.get();
  EXPECT_TRUE(IsPlayerRegistered(address));
  player.reset();
  EXPECT_FALSE(IsPlayerRegistered(address));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  DispatchSDLEvent(quit);  // must not touch the destroyed player
}

}  // namespace
