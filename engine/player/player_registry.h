#pragma once
// The process-wide registry of live players, and the routing of SDL events
// to them.
//
// Threads: players register in their constructor and unregister in their
// destructor (application's thread); the SDL event thread dispatches. One
// registry lock guards the list; DispatchSDLEvent holds it while it pushes
// into players' command queues (lock order: registry lock, then a queue's
// lock), so once UnregisterPlayer has returned no event reaches the player.

#include <SDL2/SDL_events.h>

class TFFBasePlayer;

void RegisterPlayer(TFFBasePlayer* player);
// Removing a player that is not registered does nothing.
void UnregisterPlayer(TFFBasePlayer* player);
bool IsPlayerRegistered(const TFFBasePlayer* player);

// For each registered player in registration order: a resized or exposed
// window event goes to the player whose SDL window has the event's window
// id; SDL_QUIT becomes a close request to every player. Anything else is
// dropped.
void DispatchSDLEvent(const SDL_Event& event);
