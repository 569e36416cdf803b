#pragma once
// The player's published properties, TPlayerProperties, are declared with
// the player (mediasuite/player.h); engine/player/player_properties.cpp
// defines their setters.

#include "mediasuite/player.h"
