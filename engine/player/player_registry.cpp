#include "engine/player/player_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/player/player_engine.h"
#include "engine/threads/event_queue.h"
#include "platform/locks.h"

namespace {

struct TRegistry {
  TLock lock;
  std::vector<TFFBasePlayer*> players;  // guarded by lock
};

// Never destroyed: players may unregister during static destruction.
TRegistry& Registry() {
  // The first caller builds the registry; the language runs this initialisation once even when two
  // threads arrive together.
  static TRegistry* registry = new TRegistry;
  return *registry;
}

}  // namespace

void RegisterPlayer(TFFBasePlayer* player) {
  TRegistry& registry = Registry();
  TLockGuard guard(registry.lock);
  registry.players.push_back(player);
}

void UnregisterPlayer(TFFBasePlayer* player) {
  TRegistry& registry = Registry();
  TLockGuard guard(registry.lock);
  auto& players = registry.players;
  // Takes out every entry equal to the pointer and keeps the others in order, which the dispatch
  // order relies on.
  players.erase(std::remove(players.begin(), players.end(), player), players.end());
}

bool IsPlayerRegistered(const TFFBasePlayer* player) {
  TRegistry& registry = Registry();
  TLockGuard guard(registry.lock);
  const auto& players = registry.players;
  // Compares addresses and never dereferences, so the pointer may belong to a player that is
  // already gone.
  return std::find(players.begin(), players.end(), player) != players.end();
}

void DispatchSDLEvent(const SDL_Event& event) {
  TRegistry& registry = Registry();
  TLockGuard guard(registry.lock);
  for (TFFBasePlayer* player : registry.players) {
    if (event.type == SDL_WINDOWEVENT) {
      const uint32_t window = EngineOf(*player).SDLWindowId();
      if (window != 0 && event.window.windowID == window &&
          (event.window.event == SDL_WINDOWEVENT_RESIZED ||
           event.window.event == SDL_WINDOWEVENT_EXPOSED))
        EngineOf(*player).Commands().PushEvent(event);
    } else if (event.type == SDL_QUIT) {
      EngineOf(*player).Commands().PushEvent(
          MakeUserCommand(kCloseRequestEvent, EngineOf(*player).CurrentVideoState()));
    }
  }
}
