#pragma once
// The player's events, TPlayerEvents, are declared with the player
// (mediasuite/player.h); the engine raises them through TEventDispatch
// (event_dispatch.h), which also says how handlers are marshalled to the
// main thread.

#include "mediasuite/player.h"
