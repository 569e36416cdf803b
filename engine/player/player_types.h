#pragma once
// The value types the player and its application share (play states, seek
// flags, show modes, sync types, end actions) are published with the player.

#include "mediasuite/player.h"
