#pragma once
// The track list a player reports (TTrackKind, TTrackInfo) is published
// with the player.

#include "mediasuite/player.h"
