#pragma once
// The Qt player widget, TPlayerWidget: create it, show it, Open(file). It
// owns its TRIZovedi (Player()), installs the main-thread hooks on Qt's
// event loop once per process, and lets go of its window safely.

#include "mediasuite/sdl_player.h"
#include "qtwidget/player_widget.h"
